// A Windows program on the application frame: one modeless dialog with a
// text field, whose Count button reports the text's characters, words and
// lines in a message box. The library's entry runs the program; closing the
// dialog ends its message loop.

#include <windows.h>

#include <cctype>

#include "frame/dialog.h"
#include "frame/program.h"
#include "word_counter.h"

namespace {

constexpr int textCapacity = 8192;

constexpr const char* sampleText =
    "Flows carry units from files and strings;\r\n"
    "filters stand on them, and the text reader\r\n"
    "turns them into lines and words.";

struct Counts {
    int characters = 0;
    int words = 0;
    int lines = 0;
};

// Lines are counted by their starts, so a text without a line break is one
// line and an empty text none; the field's line breaks are CR LF pairs.
Counts count(const char* text) {
    Counts counts;
    bool inWord = false;
    bool lineStart = true;
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\r') continue;
        if (c == '\n') {
            lineStart = true;
            inWord = false;
            ++counts.characters;
            continue;
        }
        if (lineStart) ++counts.lines;
        lineStart = false;
        ++counts.characters;
        const bool wordUnit = !std::isspace(c);
        if (wordUnit && !inWord) ++counts.words;
        inWord = wordUnit;
    }
    return counts;
}

class CounterDlg final : public RUZ::ModelessDlg {
public:
    CounterDlg() : ModelessDlg(MAKEINTRESOURCEA(IDD_COUNTER), nullptr) {}

    int onInitDialog() override {
        SendDlgItemMessageA(hwnd, IDC_TEXT, EM_LIMITTEXT, textCapacity - 1, 0);
        setItemText(IDC_TEXT, sampleText);
        return Dlg::onInitDialog();
    }

    int onCommand(WPARAM wParam) override {
        switch (LOWORD(wParam)) {
            case IDC_COUNT:
                report();
                return TRUE;
            case IDCANCEL:
                return onClose();
            default:
                return FALSE;
        }
    }

    int onClose() override {
        DestroyWindow(hwnd);
        PostQuitMessage(0);
        return TRUE;
    }

private:
    void report() {
        static char text[textCapacity];
        getItemText(IDC_TEXT, text, textCapacity);
        const Counts counts = count(text);
        RUZ::messageBox(this, "The text has %d characters in %d words on %d lines.", "Word counter",
                        MB_OK | MB_ICONINFORMATION, counts.characters, counts.words, counts.lines);
    }
};

}  // namespace

int RUZ::programMain() {
    CounterDlg dialog;
    dialog.create();
    if (!dialog.hwnd) {
        messageBox(nullptr, "The dialog template %d is missing.", "Word counter", MB_OK | MB_ICONERROR,
                   IDD_COUNTER);
        return 1;
    }
    return runMessageLoop();
}
