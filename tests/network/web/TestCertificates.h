/*
 * Constructing the class does all the work: it writes an extension file, then runs openssl three
 * times, for a self-signed authority, for a server key with its signing request, and to sign that
 * request with the authority. The runs are chained with &&, so the first failure skips the rest
 * and leaves Ok false; a test has to look at Ok before it uses the files. Path turns a bare name
 * into a location inside the temporary folder, which lasts as long as the object.
 */
#pragma once
// A certificate authority and a server certificate for 127.0.0.1 and localhost, made with the
// openssl program in a temporary folder for one test: ca.pem, server.pem, server.key.
#include "PeerProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TestCertificates
{
public:
    TestCertificates()
    {
        QFile Ext(Path("server.ext"));
        if (Ext.open(QIODevice::WriteOnly))
            Ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n");
        // Closed before the third openssl run reads it through -extfile, so that no text is still
        // in a buffer.
        Ext.close();
        // Both key-making runs share these options. Each makes its own P-256 key, and -nodes
        // leaves it without a passphrase, so nothing has to answer a prompt.
        const QStringList Curve{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        Ok = OpenSsl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + Curve
                     + QStringList{QStringLiteral("-keyout"), Path("ca.key"), QStringLiteral("-out"), Path("ca.pem"),
                                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                   QStringLiteral("/CN=Test CA"), QStringLiteral("-addext"),
                                   QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                                   QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")})
            && OpenSsl(QStringList{QStringLiteral("req")} + Curve
                       + QStringList{QStringLiteral("-keyout"), Path("server.key"), QStringLiteral("-out"),
                                     Path("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost")})
            && OpenSsl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), Path("server.csr"),
                        QStringLiteral("-CA"), Path("ca.pem"), QStringLiteral("-CAkey"), Path("ca.key"),
                        QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), Path("server.pem"),
                        QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), Path("server.ext")});
    }
    QString Path(const char *Name) const { return Dir.filePath(QLatin1String(Name)); }

    QTemporaryDir Dir;
    bool Ok = false;

private:
    static bool OpenSsl(const QStringList &Arguments)
    {
        PeerProcess Process(QStringLiteral("/usr/bin/openssl"), Arguments);
        return Process.WaitForFinished(60000) && Process.ExitCode() == 0;
    }
};
