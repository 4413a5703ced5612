#pragma once
// TTcpLineEnd: the line end of the TCP text objects, as entered ("#13+#10") and as the characters
// it denotes (SpecialCharsToVariant of the trimmed text), which are sent after every text and
// end every received message. Safe on any thread: the wire threads read it while the inspector
// or a script may set it.
#include <QByteArray>
#include <QString>
#include <mutex>

class TTcpLineEnd
{
public:
    // What objects created in the designer get.
    static QString DesignDefault() { return QStringLiteral("#13+#10"); }

    QString Text() const;
    void SetText(const QString &Value);
    QString Replaced() const;
    // The characters as UTF-8 bytes, as they travel.
    QByteArray Bytes() const;

private:
    mutable std::mutex FLock;
    QString FLineEnd;
    QString FReplacedLineEnd;
};
