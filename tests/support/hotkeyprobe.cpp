// Grabs a global hot key through the program's own platform backend, like another program holding it.
//   hotkeyprobe COMBINATION     COMBINATION in the settings' format ("CTRL+ALT+V")
// Prints the grab's result (grabbed, nokey, held, nodisplay), then "pressed" at every press; runs until SIGTERM
// (exits at once unless grabbed).
#include "platform/GlobalHotKey.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: hotkeyprobe COMBINATION\n");
        return 2;
    }
    const std::unique_ptr<GlobalHotKey> hotKey = CreateGlobalHotKey();
    const GlobalHotKey::Result result = hotKey->grab(HotKeyCombination::Parse(app.arguments()[1]));
    const char* names[] = {"grabbed", "nokey", "held", "nodisplay"};
    std::printf("%s\n", names[int(result)]);
    std::fflush(stdout);
    if (result != GlobalHotKey::Result::Grabbed) return 0;
    QObject::connect(hotKey.get(), &GlobalHotKey::activated, [] {
        std::printf("pressed\n");
        std::fflush(stdout);
    });
    return app.exec();
}
