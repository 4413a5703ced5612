#pragma once
// For the benchmarks of the data sources: a timed call, a failure that ends the program, a
// scheme's run start as a project makes it, a Python peer run in a process of its own, and the
// tests' PostgreSQL server.
#include "Dispatcher.h"
#include "XScheme.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

template <typename F>
double Seconds(F &&Run)
{
    const auto start = std::chrono::steady_clock::now();
    Run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

[[noreturn]] inline void Die(const char *What, const QString &Text = {})
{
    std::fprintf(stderr, "%s %s\n", What, qPrintable(Text));
    std::exit(2);
}

// Prepare on the UI thread, then the connect step on another thread, as the scheme's task runs it.
inline void StartSchemeRun(TXScheme &Scheme)
{
    Scheme.RunTimePrepareAll();
    std::atomic<bool> connected{false};
    std::thread connect([&] {
        Scheme.RunTimeConnectAll();
        connected = true;
        TDispatcher::NotifyWaiters();
    });
    TDispatcher::WaitServing([&] { return connected.load(); });
    connect.join();
}

// Writes Source to File (a peer's program).
inline void WriteFile(const QString &File, const QByteArray &Source)
{
    QFile f(File);
    if (!f.open(QIODevice::WriteOnly) || f.write(Source) != Source.size())
        Die("cannot write", File);
}

// Runs Debian's Python (where scripts/setup installs the peers' modules) on Arguments; answers
// the figures it prints on one line, as many as Count.
inline QStringList RunPython(const QStringList &Arguments, int Count)
{
    QProcess peer;
    peer.start(QStringLiteral("/usr/bin/python3"), Arguments);
    if (!peer.waitForFinished(300000) || peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0)
        Die("python", QString::fromUtf8(peer.readAllStandardError()));
    const QStringList figures = QString::fromUtf8(peer.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
    if (figures.size() != Count)
        Die("python's figures", figures.join(u' '));
    return figures;
}

// The tests' PostgreSQL server, started in Folder and stopped with the object.
class TPostgresPeer
{
public:
    explicit TPostgresPeer(const QString &Folder) : FFolder(Folder)
    {
        if (QProcess::execute(FScript, {"start", FFolder}) != 0)
            return;
        FStarted = true;
        QFile env(FFolder + QStringLiteral("/postgres.env"));
        if (!env.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray &line : env.readAll().split('\n')) {
            const int eq = line.indexOf('=');
            const QString key = QString::fromUtf8(line.left(eq)), value = QString::fromUtf8(line.mid(eq + 1));
            if (key == u"host") { Host = value; Params << "Server=" + value; }
            if (key == u"port") { Port = value; Params << "Port=" + value; }
            if (key == u"user") { User = value; Params << "User_Name=" + value; }
            if (key == u"password") { Password = value; Params << "Password=" + value; }
            if (key == u"database") { Database = value; Params << "Database=" + value; }
        }
    }
    ~TPostgresPeer()
    {
        if (FStarted)
            QProcess::execute(FScript, {"stop", FFolder});
    }
    TPostgresPeer(const TPostgresPeer &) = delete;
    TPostgresPeer &operator=(const TPostgresPeer &) = delete;
    bool Ready() const { return FStarted && !Database.isEmpty(); }

    QStringList Params{QStringLiteral("DriverID=PG")}; // the database object's lines
    QString Host, Port, User, Password, Database;

private:
    const QString FScript = QStringLiteral(XS_SOURCE_DIR "/tests/peers/postgres-peer");
    QString FFolder;
    bool FStarted = false;
};
