// The self-update's work on a program of 64 MB: checking its signature, and the whole download from a
// product server on 127.0.0.1 (fetch, write NewVersion, fetch and check the signature, copy to brup).
//   brimora_update_bench [benchmark options]
#include "LocalHttpServer.h"
#include "online/ReleaseSignature.h"
#include "online/VersionCheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

// 67,108,864 bytes, which also is the amount counted per iteration for the throughput.
constexpr qint64 ProgramSize = 64 << 20;

// A program file with its signature and the matching public key. The folder is removed with the
// object, so it must live as long as a benchmark uses the file.
struct Release {
    QTemporaryDir dir;
    QByteArray program;
    QByteArray signature;
    QString publicKey;

    Release() {
        // Left unfilled because the loop below writes every byte.
        program = QByteArray(ProgramSize, Qt::Uninitialized);
        // The 64-bit index is needed: near the end i * 131 is about 8.8 billion, beyond a 32-bit
        // int. The bytes count up and wrap, now and then skipping a value: i = 42 gives 42, i = 43
        // gives 44.
        for (qint64 i = 0; i < ProgramSize; ++i)
            program[i] = char((i * 131) >> 7);
        QFile file(dir.filePath("brimora"));
        file.open(QIODevice::WriteOnly);
        file.write(program);
        // Closing flushes the last bytes to disk; SignFile is given the path and must find the
        // whole program there.
        file.close();
        // A new key pair for every process, so signature and public key belong together only
        // within one run.
        EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
        char* pem = nullptr;
        // pem points into the buffer owned by bio. The QByteArray below copies it, and bio is
        // freed only after signing.
        const long size = BIO_get_mem_data(bio, &pem);
        QString error;
        ReleaseSignature::SignFile(QByteArray(pem, size), dir.filePath("brimora"), &signature, &publicKey, &error);
        BIO_free(bio);
        EVP_PKEY_free(key);
    }
};

// Built at the first call and then shared. Both benchmarks call it before their timed loop, so
// generating and signing the program is not measured.
Release& TheRelease() {
    static Release release;
    return release;
}

void BM_VerifySignature(benchmark::State& state) {
    Release& release = TheRelease();
    for (auto _ : state) {
        QString error;
        if (!ReleaseSignature::VerifyFile(release.dir.filePath("brimora"), release.signature, release.publicKey,
                                          &error))
            state.SkipWithError(error.toUtf8().constData());
    }
    state.SetBytesProcessed(state.iterations() * ProgramSize);
}
BENCHMARK(BM_VerifySignature)->Unit(benchmark::kMillisecond);

void BM_DownloadAndHandOver(benchmark::State& state) {
    Release& release = TheRelease();
    LocalHttpServer server;
    server.serve("/version.txt", "171");
    server.serve("/" + VersionCheck::ServerProgramPath(), release.program);
    server.serve("/" + VersionCheck::ServerProgramPath() + ".sig", release.signature);
    // The installed program lives in a folder of its own, apart from the release's file, and
    // starts as three bytes.
    QTemporaryDir app;
    QFile program(app.filePath("brimora"));
    program.open(QIODevice::WriteOnly);
    program.write("old");
    program.close();
    VersionCheck::Setup setup;
    setup.serverUrl = server.url();
    setup.publicKey = release.publicKey;
    setup.programPath = app.filePath("brimora");
    // Launches nothing and reports success, so the benchmark process starts no updater.
    setup.start = [](const QString&, const QString&) { return true; };
    const VersionCheck check(setup);
    for (auto _ : state) {
        const VersionCheck::Result result = check.CheckVersion(false);
        if (result.outcome != VersionCheck::Outcome::UpdaterStarted)
            state.SkipWithError(result.detail.toUtf8().constData());
    }
    state.SetBytesProcessed(state.iterations() * ProgramSize);
}
BENCHMARK(BM_DownloadAndHandOver)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
