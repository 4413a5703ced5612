#pragma once
// The SVG document component, the SVG image controls (plain and threaded), the scheme's SVG
// document and SVG image objects: streaming in both programs, the designer's entries in the
// designer. Called from RegisterSvgClasses.
void RegisterSvgSceneClasses();
