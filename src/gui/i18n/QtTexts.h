#pragma once

// Qt's own texts that our windows show (the buttons of message boxes and dialog button boxes: "&Yes", "Cancel")
// come in the selected language, from the same language files as the program's texts. Installs, once, a
// translator that Qt asks for them; it follows every change of language and may be asked on any thread.
void TranslateQtTexts();
