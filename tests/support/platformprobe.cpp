// Asks the linked platform backend what it sees and prints the answers as one JSON object.
//   platformprobe                         ForegroundWindowTitle, ClipboardOwnerAppName, ForegroundExeName
//   platformprobe --covered WINDOW_ID     adds IsWindowCovered for that window
//   platformprobe --autostart query|enable|disable EXECUTABLE
//                                         AutostartEnabled or SetAutostart: result, errorText
//   platformprobe --connected SERVER_URL  IsConnected of the network state (needs no display)
#include "platform/NetworkState.h"
#include "platform/Platform.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == "--connected") {
        const bool connected = CreateNetworkState()->IsConnected(QString::fromLocal8Bit(argv[2]));
        std::printf("{\"IsConnected\":%s}\n", connected ? "true" : "false");
        return 0;
    }
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const std::unique_ptr<Platform> platform = CreatePlatform();
    QJsonObject answers;

    if (arguments.size() == 3 && arguments[0] == QStringLiteral("--autostart")) {
        const QString& action = arguments[1];
        const QString& executable = arguments[2];
        QString errorText;
        if (action == QStringLiteral("query"))
            answers["result"] = platform->AutostartEnabled(executable);
        else if (action == QStringLiteral("enable") || action == QStringLiteral("disable"))
            answers["result"] = platform->SetAutostart(executable, action == QStringLiteral("enable"), &errorText);
        else
            return 2;
        answers["errorText"] = errorText;
    } else if (arguments.isEmpty() || (arguments.size() == 2 && arguments[0] == QStringLiteral("--covered"))) {
        answers["ForegroundWindowTitle"] = platform->ForegroundWindowTitle();
        answers["ClipboardOwnerAppName"] = platform->ClipboardOwnerAppName();
        answers["ForegroundExeName"] = platform->ForegroundExeName();
        if (!arguments.isEmpty())
            answers["IsWindowCovered"] = platform->IsWindowCovered(arguments[1].toULongLong(nullptr, 0));
    } else {
        std::fprintf(stderr, "usage: platformprobe [--covered WINDOW_ID | --autostart query|enable|disable EXE | --connected URL]\n");
        return 2;
    }
    std::printf("%s\n", QJsonDocument(answers).toJson(QJsonDocument::Compact).constData());
    return 0;
}
