#pragma once
// Where the conformance suite lies: XS_SVG_SUITE, or ../shared/svg-suite beside the source root
// or beside a folder above it (work trees lie deeper).
#include <QDir>
#include <QFileInfo>
#include <QString>

inline QString SvgSuiteFolder()
{
    const QByteArray env = qgetenv("XS_SVG_SUITE");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QDir dir(QStringLiteral(XS_SOURCE_ROOT));
    for (int up = 0; up < 3; ++up) {
        const QString candidate = QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("../shared/svg-suite")));
        if (QFileInfo(candidate).isDir())
            return candidate;
        if (!dir.cdUp())
            break;
    }
    return QDir::cleanPath(QStringLiteral(XS_SOURCE_ROOT "/../shared/svg-suite"));
}
