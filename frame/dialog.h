#ifndef RUZ_FRAME_DIALOG_H
#define RUZ_FRAME_DIALOG_H

// Dialogs of Windows GUI programs: windows created from dialog templates in
// the program's resources, whose messages reach virtual handlers through one
// shared dialog procedure, and one message loop for all of them.

#include <windows.h>

#include "ruz/base/object.h"

namespace RUZ {

/// A reference to a window; null while there is none.
///
/// It does not own the window: nothing in the frame destroys a window.
class VWin : public Object {
public:
    HWND hwnd = nullptr;  ///< The window handle; null while there is no window.
};

/// A dialog whose messages arrive at handleMessage.
///
/// The base handlers centre the dialog on the desktop when it is initialised
/// and do nothing else. The frame's dialog procedure sets hwnd when the
/// window is initialised.
class Dlg : public VWin {
public:
    /// Handles one message of the dialog's window; the answer goes back to
    /// the dialog procedure.
    virtual int handleMessage(unsigned msg, WPARAM wParam, LPARAM lParam) = 0;
    /// Centres the window on the desktop; returns 0.
    virtual int onInitDialog();
    /// Handles WM_COMMAND; the base does nothing and returns 0.
    virtual int onCommand(WPARAM wParam);
    /// Handles WM_CLOSE; the base does nothing and returns 0, so the window
    /// stays.
    virtual int onClose();

    /// Ends a modal dialog with an 8-bit result.
    void endDialog(unsigned char result);
    /// Sets the text of control `id` to the 0-ended `text`.
    void setItemText(int id, const char* text);
    /// Copies at most max - 1 characters of the control's text and a
    /// terminating null into buffer; returns the number copied.
    int getItemText(int id, char* buffer, int max);

protected:
    /// Dialogs have no virtual destructor: destroy them through their own type.
    ~Dlg() = default;
};

/// A modeless dialog.
///
/// It is in the process-wide list of modeless dialogs (modelessDialogs) from
/// construction to destruction, newest first, and the message loop offers
/// each message to the dialogs of that list. Destroying the object leaves its
/// window alone; the program destroys the window.
class ModelessDlg : public Dlg {
public:
    /// Puts the dialog at the head of the modeless-dialog list; it has no
    /// window yet.
    /// @param templateName the dialog template in the program's resources, a
    ///        name or an integer identifier in pointer form
    ///        (MAKEINTRESOURCEA); borrowed, not copied.
    /// @param parent the owner window; null for the desktop. Borrowed.
    ModelessDlg(const char* templateName, VWin* parent);
    /// Takes the dialog out of the modeless-dialog list; the window stays.
    ~ModelessDlg();
    /// Dialogs are not copied.
    ModelessDlg(const ModelessDlg&) = delete;
    /// Dialogs are not assigned.
    ModelessDlg& operator=(const ModelessDlg&) = delete;

    /// Creates the window from the template and shows it. Always answers
    /// false; hwnd tells whether a window exists.
    bool create();

    /// WM_INITDIALOG, WM_COMMAND and WM_CLOSE go to onInitDialog, onCommand
    /// and onClose; any other message answers 0.
    int handleMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

    const char* templateName;     ///< The dialog template (borrowed).
    ModelessDlg* next = nullptr;  ///< The next, older dialog of the list.
    VWin* parent;                 ///< The owner window; null for the desktop (borrowed).
};

/// Head of the modeless-dialog list, newest first.
extern ModelessDlg* modelessDialogs;

/// An MDI client window the message loop offers system-menu keys to.
class MdiClient : public VWin {
public:
    MdiClient* next = nullptr;  ///< The next client of the list.
};

/// A window whose accelerator table the message loop applies to the key
/// messages addressed to that window itself.
struct AcceleratorEntry {
    VWin* window = nullptr;            ///< The window (borrowed); skipped while it has no handle.
    HACCEL table = nullptr;            ///< The accelerator table; the entry is skipped while it is null.
    AcceleratorEntry* next = nullptr;  ///< The next entry of the list.
};

/// @name The lists of the message loop
/// Heads of the MDI-client and accelerator lists, which the message loop reads
/// and nothing in the library changes. A program that wants them links its own
/// entries in (for instance `entry.next = acceleratorList` and then
/// `acceleratorList = &entry`), keeps them alive while the loop runs and
/// unlinks them itself.
///@{
extern MdiClient* mdiClients;              ///< Head of the MDI-client list; null when empty.
extern AcceleratorEntry* acceleratorList;  ///< Head of the accelerator list; null when empty.
///@}

/// The dialog procedure of every frame dialog.
///
/// At WM_INITDIALOG lParam is the Dlg given to CreateDialogParamA: it receives
/// the window handle and the message, and the procedure answers TRUE. Later
/// messages go to the modeless dialog that owns the window; messages of other
/// windows answer FALSE.
INT_PTR CALLBACK dialogProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

/// Retrieves and handles messages until WM_QUIT, offering each to the
/// accelerator list, the MDI clients and the modeless dialogs in that order,
/// and translating and dispatching the messages none of them takes. Returns
/// the quit code, or -1 when retrieving a message fails.
int runMessageLoop();

/// Shows a message box with a text formatted by wvsprintfA from format and
/// the further arguments, owned by owner's window or, when there is none, by
/// the desktop window; returns MessageBoxA's result.
///
/// wvsprintfA writes at most 1024 characters with the terminating null, so
/// the text is cut there; the 2048-byte buffer holds that with room to spare.
int messageBox(VWin* owner, const char* format, const char* caption, unsigned type, ...);

}  // namespace RUZ

#endif
