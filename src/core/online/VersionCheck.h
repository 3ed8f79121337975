#pragma once

#include "online/HttpGet.h"

#include <QString>
#include <atomic>
#include <functional>

// Asks the product server whether a newer build is published and, for a copy of the program that lives in a
// folder it may write (a portable copy), downloads it and hands the replacement to the updater "brup".
//
// On the server below ProductServerUrl: "version.txt" (the latest build number), "64/brimora" (the program
// for x86-64; "32/" for a 32-bit build) and "64/brimora.sig" (its Ed25519 signature). Nothing downloaded is
// kept or started unless its signature verifies with the configured key. Blocking: run it off the
// window's thread.
class VersionCheck {
public:
    enum class Outcome {
        UpToDate,       // the published build is not newer (or not a number)
        Newer,          // checkOnly: a newer build is published
        CannotReach,    // the server did not answer, or answered with an error
        PackageManaged, // a newer build exists, but this copy is installed where it cannot replace itself
        DownloadFailed, // the program could not be downloaded, or the answer is too small to be it
        NotVerified,    // no valid signature from the configured key: the download was removed
        UpdaterStarted, // the new build waits in "NewVersion" and "brup" runs: the program must now close
        Failed,         // a file could not be written or the updater could not be started
        Cancelled,
    };
    struct Result {
        Outcome outcome = Outcome::CannotReach;
        int publishedBuild = -1;
        QString detail; // why, for the user, when something failed
    };

    // Starts a program detached, in a working folder; true when it started.
    using StartProgram = std::function<bool(const QString& program, const QString& folder)>;

    struct Setup {
        QString serverUrl;   // ProductServerUrl
        QString publicKey;   // UpdatePublicKey: base64 of the Ed25519 public key
        QString programPath; // the running program: its folder receives the files, its mode bits are kept
        HttpOptions http;    // time-outs (the answers' size limits are set per request)
        StartProgram start;  // empty: QProcess::startDetached
    };

    explicit VersionCheck(Setup setup);

    // checkOnly: Newer or UpToDate (or CannotReach). Otherwise the download and hand-over, ending in
    // UpdaterStarted when the caller must close the program.
    Result CheckVersion(bool checkOnly, const std::atomic_bool* cancel = nullptr) const;

    // Whether this copy can replace itself: a portable copy (in a writable folder of its own) can; an
    // installed one (PREFIX/bin, or a folder it cannot write) is updated by whatever installed it.
    bool CanReplaceItself() const;

    QString folder() const { return m_folder; }
    QString newVersionPath() const { return m_folder + QStringLiteral("NewVersion"); }
    QString updaterPath() const { return m_folder + QStringLiteral("brup"); }
    // "64/brimora" for a 64-bit build, "32/brimora" for a 32-bit one.
    static QString ServerProgramPath();

    // Answers smaller than this are error pages, not the program (at most 512 bytes rounds to 0 KB).
    static constexpr qint64 SmallestProgram = 513;

private:
    QString serverFile(const QString& name) const;
    Result downloadAndHandOver(int published, const std::atomic_bool* cancel) const;
    bool copyWithMode(const QString& from, const QString& to, unsigned mode, QString* error) const;

    Setup m_setup;
    QString m_folder;
};
