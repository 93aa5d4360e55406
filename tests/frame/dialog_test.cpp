/*
 * Exercises the modeless dialog frame against real Win32 windows. It covers the process-wide list
 * of modeless dialogs linked through `next`, creation from a template, the shared dialogProc, item
 * text, ending a modal run and centring. Every test uses FrameTest, which asserts that the lists
 * start empty and drains stray messages afterwards. ProbeDlg and SizedDlg destroy their windows
 * with the object, so a test needs no cleanup of its own. `listed` turns the list into a vector,
 * so each expectation compares a whole order at once.
 */
#include <memory>
#include <string>
#include <vector>

#include "frame_test_support.h"

namespace RUZ::frametest {
namespace {

// Walks the singly linked list from modelessDialogs and copies it in link order; an empty list
// gives an empty vector.
std::vector<ModelessDlg*> listed() {
    std::vector<ModelessDlg*> dialogs;
    for (ModelessDlg* dialog = modelessDialogs; dialog; dialog = dialog->next) dialogs.push_back(dialog);
    return dialogs;
}

using ModelessList = FrameTest;

// The expected order {b, a} shows that construction pushes onto the head: b, made second, comes
// first.
TEST_F(ModelessList, HoldsTheNewestFirstAndLosesEachDialogAtItsDestruction) {
    auto a = std::make_unique<ProbeDlg>();
    auto b = std::make_unique<ProbeDlg>();
    EXPECT_EQ(listed(), (std::vector<ModelessDlg*>{b.get(), a.get()}));
    a.reset();
    EXPECT_EQ(listed(), (std::vector<ModelessDlg*>{b.get()}));
    b.reset();
    EXPECT_TRUE(listed().empty());
}

// With the list c, b, a, removing b makes c's link skip to a. Removing c then replaces the head
// itself.
TEST_F(ModelessList, UnlinksFromTheMiddleAndTheHead) {
    auto a = std::make_unique<ProbeDlg>();
    auto b = std::make_unique<ProbeDlg>();
    auto c = std::make_unique<ProbeDlg>();
    ASSERT_EQ(listed(), (std::vector<ModelessDlg*>{c.get(), b.get(), a.get()}));
    b.reset();
    EXPECT_EQ(listed(), (std::vector<ModelessDlg*>{c.get(), a.get()}));
    c.reset();
    EXPECT_EQ(listed(), (std::vector<ModelessDlg*>{a.get()}));
    a.reset();
    EXPECT_TRUE(listed().empty());
}

// After the head is overwritten, `outside` is unreachable from modelessDialogs. Its destructor
// must then find nothing to unlink and must leave the one-entry list as it was.
TEST_F(ModelessList, DestroyingADialogOutsideTheListChangesNothing) {
    ProbeDlg listedDialog;
    auto outside = std::make_unique<ProbeDlg>();
    modelessDialogs = &listedDialog;  // as if `outside` had left the list already
    outside.reset();
    EXPECT_EQ(listed(), (std::vector<ModelessDlg*>{&listedDialog}));
}

using ModelessDialog = FrameTest;

TEST_F(ModelessDialog, StartsWithoutAWindow) {
    ProbeDlg dialog;
    EXPECT_EQ(dialog.hwnd, nullptr);
    EXPECT_EQ(dialog.parent, nullptr);
    // The default template is the integer resource IDD_PROBE, passed as a pointer through
    // MAKEINTRESOURCEA.
    EXPECT_EQ(dialog.templateName, MAKEINTRESOURCEA(IDD_PROBE));
}

TEST_F(ModelessDialog, CreateMakesAShownWindowFromItsTemplateThroughWmInitDialog) {
    ProbeDlg dialog;
    // create answers false in this successful case and also for the missing template below, so
    // these tests judge creation by hwnd.
    EXPECT_FALSE(dialog.create());
    ASSERT_NE(dialog.hwnd, nullptr);
    EXPECT_TRUE(IsWindow(dialog.hwnd));
    EXPECT_TRUE(IsWindowVisible(dialog.hwnd));
    ASSERT_FALSE(dialog.messages.empty());
    EXPECT_EQ(dialog.messages.front(), static_cast<unsigned>(WM_INITDIALOG))
        << "messages before WM_INITDIALOG do not reach the dialog";
    EXPECT_EQ(dialog.initWindows, (std::vector<HWND>{dialog.hwnd})) << "hwnd is set before the handler runs";
    EXPECT_NE(GetDlgItem(dialog.hwnd, IDC_NAME), nullptr) << "the window comes from the dialog template";
    char caption[32] = {};
    GetWindowTextA(dialog.hwnd, caption, sizeof caption);
    EXPECT_STREQ(caption, "Probe");
    // GetWindow with GW_OWNER gives null for an unowned top-level window; the desktop handle is
    // accepted as well.
    HWND owner = GetWindow(dialog.hwnd, GW_OWNER);
    EXPECT_TRUE(owner == nullptr || owner == GetDesktopWindow())
        << "a dialog without parent belongs to the desktop";
}

// The parent is created first, so its hwnd exists. The string template "NAMED" is then looked up
// by name, and the new window must be owned by the parent's window.
TEST_F(ModelessDialog, CreateFindsANamedTemplateAndTheParentsWindow) {
    ProbeDlg parent;
    parent.create();
    ProbeDlg dialog("NAMED", &parent);
    dialog.create();
    ASSERT_NE(dialog.hwnd, nullptr);
    char caption[32] = {};
    GetWindowTextA(dialog.hwnd, caption, sizeof caption);
    EXPECT_STREQ(caption, "Named");
    EXPECT_EQ(GetWindow(dialog.hwnd, GW_OWNER), parent.hwnd);
}

// A template missing from the resources yields no window, and no message, not even WM_INITDIALOG,
// reaches handleMessage.
TEST_F(ModelessDialog, CreateWithAMissingTemplateLeavesNoWindow) {
    ProbeDlg dialog("NO_SUCH_TEMPLATE");
    EXPECT_FALSE(dialog.create());
    EXPECT_EQ(dialog.hwnd, nullptr);
    EXPECT_TRUE(dialog.messages.empty());
}

TEST_F(ModelessDialog, RealMessagesReachTheHandlers) {
    ProbeDlg dialog;
    dialog.create();
    ASSERT_NE(dialog.hwnd, nullptr);

    // MAKEWPARAM puts the control id in the low word and the notification code in the high word;
    // onCommand receives that wParam unchanged.
    SendMessageA(dialog.hwnd, WM_COMMAND, MAKEWPARAM(IDC_NAME, EN_CHANGE), 0);
    // A click on the button, which notifies its dialog itself.
    SendMessageA(GetDlgItem(dialog.hwnd, IDOK), BM_CLICK, 0, 0);
    // actions() drops the edit field's focus notes, which depend on other windows, so exactly the
    // two sent commands remain.
    EXPECT_EQ(dialog.actions(),
              (std::vector<WPARAM>{MAKEWPARAM(IDC_NAME, EN_CHANGE), MAKEWPARAM(IDOK, BN_CLICKED)}));

    dialog.closeAnswer = TRUE;  // handled: the dialog manager adds nothing
    SendMessageA(dialog.hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(dialog.closes, 1);
    // There are still two actions because onClose answered TRUE; with an answer of 0, the default
    // dialog handling of WM_CLOSE would add an IDCANCEL command.
    EXPECT_EQ(dialog.actions().size(), 2u);
    EXPECT_TRUE(IsWindow(dialog.hwnd)) << "closing is the program's decision";
}

// dialogProc is called directly with the dialog's window. It finds the listed object by hwnd and
// returns the handler's answer, for example 17 and 23 here.
TEST_F(ModelessDialog, DialogProcAnswersWithTheHandlersResult) {
    ProbeDlg dialog;
    dialog.create();
    ASSERT_NE(dialog.hwnd, nullptr);
    dialog.commandAnswer = 17;
    dialog.closeAnswer = 23;
    EXPECT_EQ(dialogProc(dialog.hwnd, WM_COMMAND, 5, 0), 17);
    EXPECT_EQ(dialogProc(dialog.hwnd, WM_CLOSE, 0, 0), 23);
    EXPECT_EQ(dialogProc(dialog.hwnd, WM_USER + 7, 1, 2), 0) << "other messages answer 0";
    // The wParam of 5 reached onCommand unchanged.
    EXPECT_EQ(dialog.commands.back(), 5u);
}

TEST_F(ModelessDialog, DialogProcAnswersTrueToWmInitDialogWhateverTheHandlerAnswers) {
    ProbeDlg dialog;
    dialog.create();
    ASSERT_NE(dialog.hwnd, nullptr);
    ProbeDlg other;
    // The pointer becomes Dlg* before it becomes an integer, so the procedure, which reads a Dlg*
    // back out of lParam, gets the same address.
    EXPECT_EQ(dialogProc(dialog.hwnd, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(static_cast<Dlg*>(&other))),
              TRUE);
    // WM_INITDIALOG binds the object named in lParam to the window. Its hwnd is set before
    // onInitDialog runs, and the answer is TRUE even though Dlg::onInitDialog's result is passed
    // on.
    EXPECT_EQ(other.hwnd, dialog.hwnd) << "the dialog object of WM_INITDIALOG takes the window";
    EXPECT_EQ(other.initWindows, (std::vector<HWND>{dialog.hwnd}));
}

TEST_F(ModelessDialog, DialogProcAnswersFalseForAWindowOfNoListedDialog) {
    ProbeDlg dialog;
    dialog.create();
    ProbeDlg unlisted;
    unlisted.create();
    HWND window = unlisted.hwnd;
    ASSERT_NE(window, nullptr);
    dialog.commandAnswer = 9;
    // The OK button is a child of the dialog, not any listed dialog's hwnd, so commandAnswer 9 is
    // not returned and onCommand is not called.
    EXPECT_EQ(dialogProc(GetDlgItem(dialog.hwnd, IDOK), WM_COMMAND, 1, 0), FALSE);
    EXPECT_TRUE(dialog.actions().empty());

    unlisted.hwnd = nullptr;  // nothing in the list owns the window now
    EXPECT_EQ(dialogProc(window, WM_CLOSE, 0, 0), FALSE);
    EXPECT_EQ(unlisted.closes, 0);
    // With unlisted.hwnd now null, ProbeDlg's destructor would leave the window alive, so the test
    // destroys it here.
    DestroyWindow(window);
}

TEST_F(ModelessDialog, ItemTextGoesToAndComesFromTheControl) {
    ProbeDlg dialog;
    dialog.create();
    ASSERT_NE(dialog.hwnd, nullptr);
    dialog.setItemText(IDC_NAME, "hello");
    char text[16] = {};
    GetWindowTextA(GetDlgItem(dialog.hwnd, IDC_NAME), text, sizeof text);
    EXPECT_STREQ(text, "hello");

    SetWindowTextA(GetDlgItem(dialog.hwnd, IDC_NAME), "world wide");
    char buffer[32];
    // The answer is the copied length without the terminator: "world wide" has 10 characters.
    EXPECT_EQ(dialog.getItemText(IDC_NAME, buffer, sizeof buffer), 10);
    EXPECT_STREQ(buffer, "world wide");
    // A buffer of 4 holds 3 characters plus the terminator, so the answer is 3.
    EXPECT_EQ(dialog.getItemText(IDC_NAME, buffer, 4), 3);
    EXPECT_STREQ(buffer, "wor") << "the text is cut to the buffer and terminated";
}

// Ends a modal run of the dialog from its own WM_INITDIALOG with a result.
class EndingDlg final : public ModelessDlg {
public:
    explicit EndingDlg(unsigned char result)
        : ModelessDlg(MAKEINTRESOURCEA(IDD_PROBE), nullptr), result(result) {}
    int onInitDialog() override {
        // The command is posted, not sent, so it arrives only once DialogBoxParamA's modal loop is
        // running. endDialog is therefore called from inside that loop.
        PostMessageA(hwnd, WM_COMMAND, IDOK, 0);
        return 0;
    }
    int onCommand(WPARAM wParam) override {
        if (LOWORD(wParam) == IDOK) endDialog(result);
        return TRUE;
    }
    // Being unsigned char, the result stays within 0 to 255.
    unsigned char result;
};

TEST_F(ModelessDialog, EndDialogEndsAModalRunWithAnEightBitResult) {
    const Watchdog watchdog;  // ends a modal loop that does not end
    for (unsigned char result : {0, 42, 255}) {
        EndingDlg dialog(result);
        // DialogBoxParamA runs the modal loop itself with dialogProc. The Dlg pointer in its last
        // argument is how WM_INITDIALOG ties the window to `dialog`.
        const INT_PTR answer = DialogBoxParamA(instanceHandle, dialog.templateName, nullptr, dialogProc,
                                               reinterpret_cast<LPARAM>(static_cast<Dlg*>(&dialog)));
        EXPECT_EQ(answer, result) << "zero-extended, so 255 is no failure";
    }
}

// Gives itself a size in pixels before the frame centres it.
class SizedDlg final : public ModelessDlg {
public:
    SizedDlg(int width, int height)
        : ModelessDlg(MAKEINTRESOURCEA(IDD_PLAIN), nullptr), width(width), height(height) {}
    // Each loop case of the centring test destroys its window here, before the next case creates
    // one.
    ~SizedDlg() {
        if (hwnd) DestroyWindow(hwnd);
    }
    int handleMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override {
        // The size is set before ModelessDlg::handleMessage runs, so the centring sees this size.
        // Position 7, 11 is replaced afterwards, as the expected positions show.
        if (msg == WM_INITDIALOG)
            SetWindowPos(hwnd, nullptr, 7, 11, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        return ModelessDlg::handleMessage(msg, wParam, lParam);
    }
    int width;
    int height;
};

using Centring = FrameTest;

// The desktop of the test prefix has a fixed size, so each case gives the
// difference between desktop and dialog: on a desktop 1280 wide a dialog 500
// wide is 780 narrower and lands at 390, on one 1279 wide it is 779 narrower
// and lands at 389. A dialog larger than the desktop gets a negative position
// rounded towards zero.
TEST_F(Centring, PlacesTheDialogHalfTheDifferenceFromTheDesktopsCorner) {
    RECT desktop;
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
    const int desktopWidth = desktop.right - desktop.left;
    const int desktopHeight = desktop.bottom - desktop.top;
    // The largest cases are 780 narrower and 301 lower, so these bounds leave every dialog a
    // positive size.
    ASSERT_GT(desktopWidth, 800);
    ASSERT_GT(desktopHeight, 400);
    struct Case {
        int narrower;
        int lower;
        int x;
        int y;
    };
    // In each case the position is the difference halved and rounded towards zero. For example, 1
    // and 3 give 0 and 1, -101 and -51 give -50 and -25, and -2 and -1 give -1 and 0.
    const Case cases[] = {
        {780, 300, 390, 150}, {779, 301, 389, 150},  {0, 0, 0, 0},
        {1, 3, 0, 1},         {-101, -51, -50, -25}, {-2, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SizedDlg dialog(desktopWidth - c.narrower, desktopHeight - c.lower);
        dialog.create();
        ASSERT_NE(dialog.hwnd, nullptr);
        RECT placed;
        GetWindowRect(dialog.hwnd, &placed);
        // A size that changed would make the position checks meaningless, so these are fatal
        // assertions.
        ASSERT_EQ(placed.right - placed.left, dialog.width) << "the window keeps its size";
        ASSERT_EQ(placed.bottom - placed.top, dialog.height);
        EXPECT_EQ(placed.left, c.x) << "dialog " << dialog.width << " wide on a desktop " << desktopWidth
                                    << " wide";
        EXPECT_EQ(placed.top, c.y) << "dialog " << dialog.height << " high on a desktop " << desktopHeight
                                   << " high";
    }
}

}  // namespace
}  // namespace RUZ::frametest
