#pragma once
// The designer's answers to the project's questions (XProject.h's TProjectDialogs): the
// designer services' file dialogs with the project's filter, Yes/No questions with No as the default button, the
// "Protect Project" box with one masked entry "password", and a termination that happens after
// the current event. The designer's main installs them with SetProjectDialogs; tests install
// their own.
#include "XProject.h"

TProjectDialogs DesignerProjectDialogs();
