// The settings file "BrimoraSettings.stm" (given as its plain bytes), read into the settings object and
// every value read back as the program reads them; a save of what was read must read back the same.
#include "FuzzSupport.h"
#include "settings/Cipher.h"
#include "settings/IniObject.h"
#include "settings/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString folder = Fuzz::FreshFolder();
    const QString path =
        Fuzz::WriteScratchFile(QStringLiteral("BrimoraSettings.stm"), EncryptBytes(Fuzz::Bytes(data, size)));
    IniObject settings;
    const SettingsReadResult read = LoadSettings(path, settings);
    if (!read.error.isEmpty()) return 0;
    for (const QString& section : settings.sectionNames()) {
        for (const QString& key : {QStringLiteral("Width"), QStringLiteral("LimitItems"), QStringLiteral("")}) {
            settings.readInteger(section, key, 0);
            settings.readBool(section, key, false);
            settings.readString(section, key, {});
        }
    }
    const QStringList lines = settings.lines();
    Fuzz::Check(SaveSettings(folder, settings), "settings save");
    IniObject again;
    Fuzz::Check(LoadSettings(path, again).error.isEmpty(), "saved settings read back");
    Fuzz::Check(again.lines() == lines, "saved settings read back the same");
    return 0;
}
