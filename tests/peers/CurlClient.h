#pragma once
// The curl command-line client as a peer of the web server tests: one run of curl with the
// arguments given ("-s -S" are added), its standard output kept. The caller's thread keeps
// serving its events and queued synchronous calls while curl runs (the server under test may
// hand work to the UI thread), so call it on the UI thread of a test.
#include <QByteArray>
#include <QStringList>

struct CurlRun
{
    int ExitCode = -1;  // curl's own exit code; -1 when it did not end in time
    QByteArray Output;  // what curl wrote ("-i": the head, then the body)
};

CurlRun RunCurl(const QStringList &Arguments, int TimeoutMs = 60000);
// The status of the first reply of an "-i" output ("HTTP/1.1 200 OK" gives 200); 0 when none.
int CurlStatus(const QByteArray &Output);
// The body of an "-i" output (after the last head's blank line).
QByteArray CurlBody(const QByteArray &Output);
// A header of the last head of an "-i" output (name case ignored); empty when none.
QByteArray CurlHeader(const QByteArray &Output, const QByteArray &Name);
