/*
 * Dialogs and their message loop. A ModelessDlg links itself into modelessDialogs when
 * constructed; create builds its window with dialogProc, which binds the window to the object
 * through lParam at WM_INITDIALOG and later finds the object by hwnd. runMessageLoop offers each
 * message to the accelerator, MDI-client and modeless-dialog lists before dispatching it.
 */
#include "frame/dialog.h"

#include <cstdarg>
#include <memory>

#include "frame/program.h"

namespace RUZ {

// Constant-initialised null heads, so a dialog constructed by another file's static initializer
// still links into a valid empty list.
ModelessDlg* modelessDialogs = nullptr;
MdiClient* mdiClients = nullptr;
AcceleratorEntry* acceleratorList = nullptr;

int Dlg::onInitDialog() {
    RECT desktop;
    RECT own;
    GetWindowRect(GetDesktopWindow(), &desktop);
    GetWindowRect(hwnd, &own);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    // Integer division rounds towards zero, also for a dialog larger than
    // the desktop.
    const int x = (static_cast<int>(desktop.right - desktop.left) - width) / 2;
    // For example a 1920 by 1080 desktop and a 400 by 300 dialog give x 760 and y 390; a 1100-wide
    // dialog on a 1024-wide desktop gives x -38.
    const int y = (static_cast<int>(desktop.bottom - desktop.top) - height) / 2;
    MoveWindow(hwnd, x, y, width, height, TRUE);
    return 0;
}

int Dlg::onCommand(WPARAM) { return 0; }

int Dlg::onClose() { return 0; }

void Dlg::endDialog(unsigned char result) { EndDialog(hwnd, result); }

void Dlg::setItemText(int id, const char* text) { SetDlgItemTextA(hwnd, id, text); }

int Dlg::getItemText(int id, char* buffer, int max) {
    return static_cast<int>(GetDlgItemTextA(hwnd, id, buffer, max));
}

ModelessDlg::ModelessDlg(const char* templateName, VWin* parent)
    : templateName(templateName), next(modelessDialogs), parent(parent) {
    modelessDialogs = this;
}

ModelessDlg::~ModelessDlg() {
    // Walks the links rather than the nodes, so unlinking the head or a later node takes the same
    // single assignment.
    for (ModelessDlg** link = &modelessDialogs; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            return;
        }
    }
}

bool ModelessDlg::create() {
    HWND owner = parent ? parent->hwnd : GetDesktopWindow();
    // WM_INITDIALOG arrives before this call returns, carrying the object as a Dlg pointer, which
    // dialogProc casts back and gives hwnd.
    CreateDialogParamA(instanceHandle, templateName, owner, dialogProc,
                       reinterpret_cast<LPARAM>(static_cast<Dlg*>(this)));
    ShowWindow(hwnd, SW_SHOWNORMAL);
    return false;
}

int ModelessDlg::handleMessage(unsigned msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_CLOSE:
            return onClose();
        case WM_INITDIALOG:
            return onInitDialog();
        case WM_COMMAND:
            return onCommand(wParam);
        default:
            return 0;
    }
}

INT_PTR CALLBACK dialogProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Until here hwnd is null, so the list lookup below cannot find this window, and messages sent
    // before WM_INITDIALOG answer FALSE.
    if (msg == WM_INITDIALOG) {
        Dlg* dialog = reinterpret_cast<Dlg*>(lParam);
        dialog->hwnd = window;
        dialog->handleMessage(msg, wParam, lParam);
        return TRUE;
    }
    for (ModelessDlg* dialog = modelessDialogs; dialog; dialog = dialog->next)
        if (dialog->hwnd == window) return dialog->handleMessage(msg, wParam, lParam);
    return FALSE;
}

namespace {

bool takenByAccelerators(MSG& msg) {
    for (AcceleratorEntry* entry = acceleratorList; entry; entry = entry->next) {
        if (!entry->table || !entry->window || !entry->window->hwnd) continue;
        // Only key messages addressed to the entry's own window are translated, not those of its
        // child controls.
        if (msg.hwnd == entry->window->hwnd && TranslateAcceleratorA(entry->window->hwnd, entry->table, &msg))
            return true;
    }
    return false;
}

bool takenByMdiClients(MSG& msg) {
    for (MdiClient* client = mdiClients; client; client = client->next)
        if (client->hwnd && TranslateMDISysAccel(client->hwnd, &msg)) return true;
    return false;
}

bool takenByModelessDialogs(MSG& msg) {
    for (ModelessDlg* dialog = modelessDialogs; dialog; dialog = dialog->next)
        if (dialog->hwnd && IsDialogMessageA(dialog->hwnd, &msg)) return true;
    return false;
}

}  // namespace

int runMessageLoop() {
    MSG msg;
    for (;;) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        // GetMessageA answers 0 for WM_QUIT, whose wParam holds the code given to PostQuitMessage.
        if (got == 0) return static_cast<int>(msg.wParam);
        if (got == -1) return -1;
        // The || stops at the first list that takes the message, so a translated accelerator never
        // reaches a dialog, and a taken message is not dispatched.
        if (takenByAccelerators(msg) || takenByMdiClients(msg) || takenByModelessDialogs(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

int messageBox(VWin* owner, const char* format, const char* caption, unsigned type, ...) {
    // Zero-filled, so that the text ends inside the buffer even where the
    // formatter's cut leaves no terminator.
    const std::unique_ptr<char[]> text(new char[2048]());
    va_list arguments;
    va_start(arguments, type);
    wvsprintfA(text.get(), format, arguments);
    va_end(arguments);
    HWND window = owner && owner->hwnd ? owner->hwnd : GetDesktopWindow();
    return MessageBoxA(window, text.get(), caption, type);
}

}  // namespace RUZ
