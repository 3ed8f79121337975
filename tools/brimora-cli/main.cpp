// brimora-cli: reads and writes a working folder's item table from outside the program.
//   dump DATAFOLDER      prints the item table as JSON
//   restore DATAFOLDER   writes a fresh item table from JSON read on standard input
//   check DATAFOLDER     checks the data folder as "Check Data" does, printing its log
//   import DATAFOLDER FROM  imports the items of the data folder FROM, as "Import Data" does
//   decipher FILE        prints the plain bytes of an enciphered file
//   decipher --text FILE prints a settings file as UTF-8 text, one line a key
//   encipher FILE        prints the enciphered bytes of a plain file
//   list DATAFOLDER [N]  prints the N most recently used items (ID, kind, caption), newest first
//   copy [--image | --file | --wait SECONDS] DATAFOLDER ID
//                        asks the Brimora running on the folder to copy item ID to the clipboard
//   menu DATAFOLDER      asks it for its hot-key menu at the pointer
//   paste DATAFOLDER ID  asks it to paste item ID into the window in front, as the hot-key menu does
//   sign-release KEYFILE FILE  writes FILE.sig, the Ed25519 signature a Brimora checks before it updates

#include "browse/ScriptCopyRequest.h"
#include "capture/Classify.h"
#include "common/Folders.h"
#include "common/InstanceName.h"
#include "common/SafeWrite.h"
#include "online/ReleaseSignature.h"
#include "repository/ContainerFile.h"
#include "repository/DataCheck.h"
#include "repository/Import.h"
#include "repository/ItemJson.h"
#include "repository/Repository.h"
#include "settings/Cipher.h"
#include "settings/SettingsFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <algorithm>
#include <cstdio>

namespace {

// Prints to standard error only, so output on standard output stays usable by scripts, and hands
// back the exit code so callers can write "return Fail(...)". The codes used here are 1 for a
// failed action, 2 for a damaged table whose readable rows were still printed, and 64 for wrong
// arguments.
int Fail(const QString& message, int code = 1) {
    std::fprintf(stderr, "brimora-cli: %s\n", qPrintable(message));
    return code;
}

// True only when every byte was taken and the flush worked. The flush matters because fwrite may
// only fill a buffer, so an error such as a full disk can show up first there. The write goes by
// length, so zero bytes in the data do not cut it short.
bool WriteStdout(const QByteArray& bytes) {
    return std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout) ==
               static_cast<std::size_t>(bytes.size()) &&
           std::fflush(stdout) == 0;
}

QByteArray ReadStdin() {
    QFile in;
    // An input that cannot be opened gives the same empty bytes as an empty input; the caller
    // leaves it to its parser to judge them.
    if (!in.open(stdin, QIODevice::ReadOnly)) return {};
    return in.readAll();
}

// The settings folder of a working folder, or an empty text with a message when it is not one.
QString SettingsFolderOf(const QString& dataFolder, QString* error) {
    Folders folders;
    folders.SwitchWorkingFolder(dataFolder);
    // The existence of the settings folder is the whole test of a working folder. SettingsFolderOf
    // creates nothing itself, so a mistyped path ends in a message.
    if (!QFileInfo(folders.SettingsFolder).isDir()) {
        *error =
            QStringLiteral("%1 is not a Brimora working folder (it has no BrimoraSettings folder).").arg(dataFolder);
        return {};
    }
    // Callers append file names such as "brimora.lock" straight to this path, so they rely on it
    // ending in a separator.
    return folders.SettingsFolder;
}

// Exit code 2 tells a script that the JSON on standard output is well-meant but incomplete; 0
// means that the table was not reported as damaged. Unlike Restore, this function takes no lock
// itself.
int Dump(const QString& dataFolder) {
    QString error;
    const QString settings = SettingsFolderOf(dataFolder, &error);
    if (settings.isEmpty()) return Fail(error);
    const ContainerLoadResult loaded = Repository::ReadItemTable(settings);
    // The pointers refer to records owned by loaded.rows, so loaded must stay alive until the JSON
    // is written.
    std::vector<const ItemRecord*> rows;
    for (const auto& r : loaded.rows)
        rows.push_back(r.get());
    // Ordering by ID makes the output independent of the order in which the rows were loaded, so
    // two dumps can be compared.
    std::sort(rows.begin(), rows.end(), [](const ItemRecord* a, const ItemRecord* b) { return a->ID < b->ID; });
    // The rows are written before the damage is reported, so that whatever could be read is still
    // rescued.
    if (!WriteStdout(ItemJson::Write(rows))) return Fail(QStringLiteral("Cannot write to standard output."));
    if (loaded.status == ContainerLoadResult::Status::Damaged)
        return Fail(loaded.error + QStringLiteral(" Only the rows before the damage were printed."), 2);
    return 0;
}

int Restore(const QString& dataFolder) {
    QString error;
    const QString settings = SettingsFolderOf(dataFolder, &error);
    if (settings.isEmpty()) return Fail(error);
    // This is the same lock file that LockedRepository takes, so restore, check and import exclude
    // one another on a folder. It is held until the function returns, which covers both the table
    // and its index.
    QLockFile lock(settings + QStringLiteral("brimora.lock"));
    // A timeout of 0 means one try without waiting. LockFailedError says that another holder has
    // the lock; other errors, such as missing write permission, get the second message.
    if (!lock.tryLock(0))
        return Fail(
            lock.error() == QLockFile::LockFailedError
                ? QStringLiteral("Brimora is running on %1. Close it before restoring its items.").arg(dataFolder)
                : QStringLiteral("Cannot lock %1 for restoring.").arg(dataFolder));
    std::vector<ItemRecord> rows;
    qint32 nextId = 1;
    // The whole input is parsed before the container is rewritten, so JSON that is refused leaves
    // the existing table as it was. Read also supplies nextId, which goes into both the table and
    // the index.
    if (!ItemJson::Read(ReadStdin(), &rows, &nextId, &error))
        return Fail(error + QStringLiteral(" Nothing was written."));
    // Sorting has to come before the pointers are taken: it moves records within the vector, and
    // earlier pointers would then refer to other items.
    std::sort(rows.begin(), rows.end(), [](const ItemRecord& a, const ItemRecord& b) { return a.ID < b.ID; });
    std::vector<const ItemRecord*> pointers;
    pointers.reserve(rows.size());
    for (const ItemRecord& r : rows)
        pointers.push_back(&r);
    ContainerFile file(settings + QStringLiteral("ClipboardContainer.stm"));
    std::vector<ContentLocation> written;
    // The locations come back in written, and the index loop below pairs written[i] with rows[i].
    // Rows must therefore not be reordered, added or removed between this call and that loop.
    if (!file.rewrite(pointers, nextId, true, &error, &written)) return Fail(error);
    // The index beside it, so the program's next start need not replay the whole file.
    ItemRows stored;
    stored.reserve(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        stored.append(rows[i], ContentHash(rows[i].TheContent), written[i]);
    // A failed index is only a warning and the exit code stays 0, because the table itself has
    // already been written by now.
    if (!file.writeIndex(stored, nextId, &error))
        std::fprintf(stderr, "The items were restored; their index could not be written: %s\n", qPrintable(error));
    std::fprintf(stderr, "Restored %zu items.\n", rows.size());
    return 0;
}

// The data folder's repository, loaded, while this process holds the folder's lock.
struct LockedRepository {
    Folders folders;
    IniObject settings;
    SystemClock clock;
    ItemSourceInfo source;
    std::unique_ptr<QLockFile> lock;
    // Declared after the lock on purpose to keep this order: members are destroyed in reverse, so
    // the repository goes first and the lock is released only after it is gone.
    std::unique_ptr<Repository> repository;

    // Empty on success, else why the folder cannot be worked on.
    QString open(const QString& dataFolder, const QString& doing) {
        QString error;
        const QString settingsFolder = SettingsFolderOf(dataFolder, &error);
        if (settingsFolder.isEmpty()) return error;
        // The lock is taken before the settings and the table are read, so another holder of it
        // cannot change them in between. If a later step fails, the lock stays held until this
        // object is destroyed.
        lock = std::make_unique<QLockFile>(settingsFolder + QStringLiteral("brimora.lock"));
        if (!lock->tryLock(0))
            return lock->error() == QLockFile::LockFailedError
                       ? QStringLiteral("Brimora is running on %1. Close it before %2.").arg(dataFolder, doing)
                       : QStringLiteral("Cannot lock %1 for %2.").arg(dataFolder, doing);
        // The path is made absolute first, so a relative argument such as "data" no longer depends
        // on the current folder.
        folders.SwitchWorkingFolder(WithSlash(QFileInfo(dataFolder).absoluteFilePath()));
        LoadSettings(folders.SettingsFile(), settings);
        // The repository is built from folders and settings, so both must be filled before this
        // line.
        repository = std::make_unique<Repository>(folders, settings, clock, source);
        if (!repository->LoadItemTable(&error)) return error;
        repository->icons().load();
        return {};
    }
};

// Sets the log hook alone and leaves the other hooks at their defaults. The lines go through the
// buffered standard output, which is why the callers flush after Run and before they write to
// standard error.
DataToolHooks PrintingHooks() {
    DataToolHooks hooks;
    hooks.log = [](const QString& line) { std::fputs(qPrintable(line + u'\n'), stdout); };
    return hooks;
}

// Problems that were found do not make the command fail: the exit code is 0 whenever the check ran
// to its end, and 1 only when the folder could not be opened or the check stopped early.
int Check(const QString& dataFolder) {
    LockedRepository data;
    const QString error = data.open(dataFolder, QStringLiteral("checking its data"));
    if (!error.isEmpty()) return Fail(error);
    // Nothing else writes the folder while the lock is held: no entry needs sparing as one being added.
    const DataCheck::Result result = DataCheck(*data.repository, data.settings, nullptr, PrintingHooks()).Run();
    std::printf("%s\n", qPrintable(DataCheck::ProblemsText(result.problems)));
    std::fflush(stdout);
    if (!result.error.isEmpty()) return Fail(result.error + QStringLiteral(" The check stopped there."));
    return 0;
}

int ImportFrom(const QString& dataFolder, const QString& from) {
    LockedRepository data;
    QString error = data.open(dataFolder, QStringLiteral("importing into it"));
    if (!error.isEmpty()) return Fail(error);
    // An empty text means that the import may go ahead. The question is put before Run, so a
    // refusal can truthfully say that nothing was imported.
    error = Import::CannotImport(data.folders, from);
    if (!error.isEmpty()) return Fail(error + QStringLiteral(" Nothing was imported."));
    const Import::Result result = Import(*data.repository, PrintingHooks()).Run(from);
    std::fflush(stdout);
    // Skipped items are named on standard error but do not change the exit code; only result.error
    // does. The count below is printed in both cases, since items imported before an error are
    // kept.
    for (const QString& skipped : result.skipped)
        std::fprintf(stderr, "Not imported: %s\n", qPrintable(skipped));
    std::fprintf(stderr, "Imported %d items.\n", result.imported);
    if (!result.error.isEmpty())
        return Fail(result.error + QStringLiteral(" The items imported before are kept; import again to go on."));
    return 0;
}

// Works on one file by itself, with no working folder and no lock. The whole file is held in
// memory, and the result goes out as raw bytes without an added line end.
int Convert(const QString& path, bool encipher) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (!WriteStdout(encipher ? EncryptBytes(bytes) : DecryptBytes(bytes)))
        return Fail(QStringLiteral("Cannot write to standard output."));
    return 0;
}

QString KindName(const ItemRecord& r) {
    switch (r.ContentType) {
    case ContentKind::Text:
        return QStringLiteral("text");
    case ContentKind::File:
        return QStringLiteral("file");
    case ContentKind::Folder:
        return QStringLiteral("folder");
    case ContentKind::Image:
        return QStringLiteral("image");
    case ContentKind::UrlOrEmail:
        // Addresses and links share one content kind, so the caption decides which name is
        // printed.
        return IsEmailAddress(r.Caption) ? QStringLiteral("email") : QStringLiteral("url");
    case ContentKind::Html:
        return QStringLiteral("html");
    case ContentKind::RichText:
        return QStringLiteral("richtext");
    // Any other kind is judged by the caption's extension. For "Photo.PNG" the suffix is "png",
    // and the dot is put back to ask IsImageFile about ".png". A caption without an extension
    // counts as a file.
    default: {
        const QString suffix = QFileInfo(r.Caption).suffix().toLower();
        return !suffix.isEmpty() && IsImageFile(QLatin1Char('.') + suffix) ? QStringLiteral("image")
                                                                           : QStringLiteral("file");
    }
    }
}

int List(const QString& dataFolder, const QString& countText) {
    // Starts as true because an empty countText takes the default of 20 and never reaches toInt,
    // which would otherwise set it.
    bool ok = true;
    const int count = countText.isEmpty() ? 20 : countText.toInt(&ok);
    // Negative counts must be refused here, since the cast to size_t in the loop below would turn
    // -1 into a huge number and print everything. A count of 0 is allowed and prints nothing.
    if (!ok || count < 0) return Fail(QStringLiteral("%1 is not a number of items.").arg(countText), 64);
    QString error;
    const QString settings = SettingsFolderOf(dataFolder, &error);
    if (settings.isEmpty()) return Fail(error);
    const ContainerLoadResult loaded = Repository::ReadItemTable(settings);
    std::vector<const ItemRecord*> rows;
    for (const auto& r : loaded.rows)
        rows.push_back(r.get());
    std::sort(rows.begin(), rows.end(), [](const ItemRecord* a, const ItemRecord* b) {
        // Equal times fall back to the higher ID first, which gives a fixed order: of items 7 and
        // 9 used at the same moment, 9 comes first.
        return a->LastUsed != b->LastUsed ? a->LastUsed > b->LastUsed : a->ID > b->ID;
    });
    QByteArray out;
    for (std::size_t i = 0; i < rows.size() && i < static_cast<std::size_t>(count); ++i) {
        // Works on a copy, as the loaded record is const. Tabs and line breaks in a caption become
        // spaces, so each item stays on one line with exactly three tab-separated fields.
        QString caption = rows[i]->Caption;
        for (QChar& c : caption)
            if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
        out += QStringLiteral("%1\t%2\t%3\n").arg(rows[i]->ID).arg(KindName(*rows[i]), caption).toUtf8();
    }
    if (!WriteStdout(out)) return Fail(QStringLiteral("Cannot write to standard output."));
    if (loaded.status == ContainerLoadResult::Status::Damaged)
        return Fail(loaded.error + QStringLiteral(" Only the rows before the damage were read."), 2);
    return 0;
}

// Sends one command to the Brimora running on the folder and waits for its answer ("ok" or "error: ...")
// for at most answerMs. Notes it sends before the answer ("note: ...") are shown as they come.
int SendToRunning(const QString& dataFolder, const QByteArray& line, int answerMs = 10000) {
    QString error;
    const QString settings = SettingsFolderOf(dataFolder, &error);
    if (settings.isEmpty()) return Fail(error);
    QLocalSocket socket;
    bool connected = false;
    // The running program may listen at one of several paths. They are tried in order, each for up
    // to 3 seconds, and the first that accepts is used.
    for (const QString& path : InstanceServerPaths(settings)) {
        socket.connectToServer(path);
        if ((connected = socket.waitForConnected(3000))) break;
    }
    if (!connected) return Fail(QStringLiteral("No Brimora is running on %1.").arg(dataFolder));
    socket.write(line + '\n');
    socket.flush();
    QByteArray received, answer;
    const auto takeLines = [&] {
        received += socket.readAll();
        // One read may bring several lines or only part of one. Complete lines are taken until an
        // answer is found, and an unfinished one stays in received for the next call. With "note:
        // a\nok\n" the note goes to standard error and "ok" becomes the answer. A blank line
        // leaves answer empty and is thereby skipped.
        for (qsizetype end; answer.isEmpty() && (end = received.indexOf('\n')) >= 0;) {
            const QByteArray got = received.left(end).trimmed();
            received.remove(0, end + 1);
            if (got.startsWith("note: "))
                std::fprintf(stderr, "brimora-cli: %s\n", got.mid(6).constData());
            else
                answer = got;
        }
    };
    // answerMs limits each single wait, so data that arrives, such as a note, starts the time
    // afresh.
    while (answer.isEmpty() && socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(answerMs))
        takeLines();
    // The loop also ends when the other side closes the connection, and bytes that came with the
    // close may still be unread.
    takeLines();
    // Accepts a last line that came without its line end, for instance when the program closed the
    // connection right after it.
    if (answer.isEmpty()) answer = received.trimmed();
    if (answer == "ok") return 0;
    if (answer.isEmpty()) return Fail(QStringLiteral("Brimora on %1 did not answer.").arg(dataFolder));
    if (answer == "cancelled") return Fail(QStringLiteral("The copy was cancelled in Brimora's window."));
    // Drops the 7 characters of "error: " so that the message does not carry two prefixes; an
    // unknown answer is shown whole.
    return Fail(QString::fromUtf8(answer.startsWith("error: ") ? answer.mid(7) : answer));
}

// Parses an item ID given on the command line; 0 when it is not one.
qint32 ItemId(const QString& text) {
    bool ok = false;
    const qint32 id = text.toInt(&ok);
    // Valid IDs start at 1, which leaves 0 free to mean "not an ID". "12" gives 12, while "0",
    // "-3", "abc" and "3000000000", which does not fit 32 bits, all give 0.
    return ok && id > 0 ? id : 0;
}

// Declared early because Copy needs it, while its body needs HelpText, which stands further down.
int Usage();

// copy [--image | --file | --wait SECONDS] DATAFOLDER ID
int Copy(QStringList args) {
    ScriptCopyRequest request;
    // The last two arguments are never taken as options, since they are the folder and the ID.
    // "--wait 30 DIR 5" starts with 4 entries, loses two here and leaves DIR and 5. When --image
    // and --file are both given, the later one counts.
    while (args.size() > 2 && args[0].startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--image")) {
            request.picture = PictureCopy::Image;
        } else if (option == QLatin1String("--file")) {
            request.picture = PictureCopy::File;
        } else if (option == QLatin1String("--wait") && args.size() > 2) {
            // The size was tested again after the option was removed, so its value cannot be
            // confused with the folder: "--wait DIR 5" has only two entries left and ends in the
            // usage text.
            bool ok = false;
            request.answerSeconds = args.takeFirst().toInt(&ok);
            if (!ok || request.answerSeconds <= 0 || request.answerSeconds > ScriptCopyRequest::MaxAnswerSeconds)
                return Fail(QStringLiteral("--wait takes a number of seconds from 1 to %1.")
                                .arg(ScriptCopyRequest::MaxAnswerSeconds),
                            64);
        } else {
            return Usage();
        }
    }
    if (args.size() != 2) return Usage();
    request.id = ItemId(args[1]);
    if (request.id == 0) return Fail(QStringLiteral("%1 is not an item ID.").arg(args[1]), 64);
    // A picture may be asked about in the window (image or file): the program gives up after answerSeconds.
    return SendToRunning(args[0], request.line(), (request.answerSeconds + 15) * 1000);
}

int Menu(const QString& dataFolder) {
    return SendToRunning(dataFolder, "menu");
}

int Paste(const QString& dataFolder, const QString& idText) {
    const qint32 id = ItemId(idText);
    // The ID is checked before any connection is made, so a typing error gives exit code 64
    // whether or not the program is running.
    if (id == 0) return Fail(QStringLiteral("%1 is not an item ID.").arg(idText), 64);
    // The command is sent as "paste 12"; SendToRunning adds the line end that closes it.
    return SendToRunning(dataFolder, "paste " + QByteArray::number(id));
}

// Signs a release's program with the release key: FILE.sig beside it, and the public key to configure.
int SignRelease(const QString& keyPath, const QString& path) {
    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("Cannot read %1: %2").arg(keyPath, keyFile.errorString()));
    QByteArray signature;
    QString publicKey, error;
    // The key file's bytes are passed on, whereas the program to be signed is passed by its path.
    // The public key comes back with the signature, so the line printed below belongs to the key
    // that was used.
    if (!ReleaseSignature::SignFile(keyFile.readAll(), path, &signature, &publicKey, &error)) return Fail(error);
    const QString signaturePath = path + QStringLiteral(".sig");
    if (!SafeWrite(signaturePath, signature, &error)) return Fail(error);
    // Adds read access for group and others to whatever rights the file was written with, so
    // accounts other than the signer's can read the signature.
    QFile::setPermissions(signaturePath, QFile::permissions(signaturePath) | QFile::ReadGroup | QFile::ReadOther);
    if (!WriteStdout(QStringLiteral("Wrote %1\nUpdatePublicKey=%2\n").arg(signaturePath, publicKey).toUtf8()))
        return Fail(QStringLiteral("Cannot write to standard output."));
    return 0;
}

// Serves two callers: --help prints it to standard output with exit code 0, while Usage prints it
// to standard error with 64. A new command has to be added here and in main.
const char* const HelpText =
    "Usage: brimora-cli COMMAND ARGUMENT\n"
    "Reads and writes Brimora's files from outside the program.\n"
    "\n"
    "Commands:\n"
    "  dump DATAFOLDER          print the item table of a data folder as JSON\n"
    "  restore DATAFOLDER       write a fresh item table from JSON read on standard input\n"
    "                           (Brimora must not be running on that folder)\n"
    "  check DATAFOLDER         check a data folder as \"Check Data\" does: delete items without caption\n"
    "                           or file, stray files and folders, versions no longer kept and unused\n"
    "                           icons; prints a line per object and the number of problems fixed\n"
    "  import DATAFOLDER FROM   append the items of the data folder FROM, copying their files and folders\n"
    "                           (numbered names when a name is taken); both folders unzipped\n"
    "                           (Brimora must not be running on DATAFOLDER for check and import)\n"
    "  decipher FILE            print the plain bytes of an enciphered file (settings, item table, layout)\n"
    "  decipher --text FILE     print a settings file as UTF-8 text, one line a key\n"
    "  encipher FILE            print the enciphered bytes of a plain file\n"
    "  list DATAFOLDER [N]      print the N most recently used items (default 20): ID, kind, caption\n"
    "  copy [--image | --file | --wait SECONDS] DATAFOLDER ID\n"
    "                           ask the Brimora running on that folder to copy item ID back; a picture\n"
    "                           goes as the image (--image) or as its file (--file), or as the Store\n"
    "                           setting says; when that is Ask, the question waits in the window for\n"
    "                           at most SECONDS (default 60)\n"
    "  menu DATAFOLDER          ask it to pop up the hot-key menu at the pointer\n"
    "  paste DATAFOLDER ID      ask it to paste item ID into the window in front\n"
    "  sign-release KEYFILE FILE\n"
    "                           sign a release's program with an Ed25519 key (PEM): writes FILE.sig and\n"
    "                           prints the UpdatePublicKey line for brimora.conf\n"
    "\n"
    "Options:\n"
    "  -h, --help               show this help\n"
    "  -v, --version            show the version\n"
    "\n"
    "A data folder is the folder that holds \"BrimoraSettings\", by default ~/.local/share/brimora/data\n"
    "for an installed Brimora, or the \"data\" folder beside a portable copy.\n";

// The text is built in full before it is written, so a file that does not decode prints nothing on
// standard output. Unlike Convert, it gives readable lines, not the exact plain bytes.
int DecipherText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    QStringList lines;
    if (!DecodeSettingsText(DecryptBytes(file.readAll()), &lines))
        return Fail(QStringLiteral("%1 is not a Brimora settings file (its plain form is not UTF-16 text).").arg(path));
    QByteArray text;
    for (const QString& line : lines)
        text += line.toUtf8() + '\n';
    if (!WriteStdout(text)) return Fail(QStringLiteral("Cannot write to standard output."));
    return 0;
}

int Usage() {
    std::fputs(HelpText, stderr);
    return 64;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(BRIMORA_VERSION));
    // The first entry is the program itself, so a command with one argument makes a size of 3.
    const QStringList args = app.arguments();
    if (args.size() == 2 && (args[1] == QLatin1String("--help") || args[1] == QLatin1String("-h"))) {
        std::fputs(HelpText, stdout);
        return 0;
    }
    if (args.size() == 2 && (args[1] == QLatin1String("--version") || args[1] == QLatin1String("-v"))) {
        std::printf("brimora-cli %s\n", BRIMORA_VERSION);
        return 0;
    }
    // Has to be tested ahead of the general cases: with its extra option this form has 4 entries,
    // and the size test further down would turn it away.
    if (args.size() == 4 && args[1] == QLatin1String("decipher") && args[2] == QLatin1String("--text"))
        return DecipherText(args[3]);
    if (args.size() < 3) return Usage();
    const QString command = args[1], target = args[2];
    // value(3) gives an empty text when no count was typed, which List reads as its default.
    if (command == QLatin1String("list") && args.size() <= 4) return List(target, args.value(3));
    // Passes on everything after the command word without a size test, because the options make
    // the length vary; Copy counts the arguments itself.
    if (command == QLatin1String("copy")) return Copy(args.mid(2));
    if (command == QLatin1String("paste") && args.size() == 4) return Paste(target, args[3]);
    if (command == QLatin1String("sign-release") && args.size() == 4) return SignRelease(target, args[3]);
    if (command == QLatin1String("import") && args.size() == 4) return ImportFrom(target, args[3]);
    // From here on each command takes exactly one argument. Commands with more must be handled
    // above this line.
    if (args.size() != 3) return Usage();
    if (command == QLatin1String("menu")) return Menu(target);
    if (command == QLatin1String("dump")) return Dump(target);
    if (command == QLatin1String("restore")) return Restore(target);
    if (command == QLatin1String("check")) return Check(target);
    if (command == QLatin1String("decipher") || command == QLatin1String("encipher"))
        return Convert(target, command == QLatin1String("encipher"));
    // Reached by unknown commands and also by known ones that lack an argument, such as "paste
    // DATAFOLDER" without an ID.
    return Usage();
}
