#include <vector>

#include "frame_test_support.h"

namespace RUZ::frametest {
namespace {

// A plain top-level window of the test's own class, which no list knows. It
// records the messages it receives and ends the message loop with code 42
// when it receives `finish`.
constexpr UINT finish = WM_APP + 1;
constexpr int finishedCode = 42;

struct Received {
    UINT msg;
    WPARAM wParam;
    bool operator==(const Received&) const = default;
};

std::vector<Received> received;

LRESULT CALLBACK plainWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_COMMAND:
            received.push_back({msg, wParam});
            return 0;
        case finish:
            PostQuitMessage(finishedCode);
            return 0;
        default:
            return DefWindowProcA(window, msg, wParam, lParam);
    }
}

class PlainWindow : public VWin {
public:
    PlainWindow() {
        static const ATOM windowClass = [] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = plainWindowProc;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "RvxFramePlainWindow";
            return RegisterClassA(&wc);
        }();
        hwnd = CreateWindowExA(0, MAKEINTATOM(windowClass), "plain", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    ~PlainWindow() { DestroyWindow(hwnd); }
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;
};

// An accelerator table with one virtual-key entry, destroyed with the object.
class Accelerators {
public:
    Accelerators(BYTE key, WORD command) {
        ACCEL entry{FVIRTKEY, key, command};
        table = CreateAcceleratorTableA(&entry, 1);
    }
    ~Accelerators() { DestroyAcceleratorTable(table); }
    Accelerators(const Accelerators&) = delete;
    Accelerators& operator=(const Accelerators&) = delete;
    HACCEL table;
};

// Posts the key's press and release as the keyboard would.
void postKey(HWND window, WPARAM key) {
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(static_cast<UINT>(key), MAPVK_VK_TO_VSC)) << 16;
    PostMessageA(window, WM_KEYDOWN, key, scan | 1);
    PostMessageA(window, WM_KEYUP, key, scan | 1 | (LPARAM{3} << 30));
}

class MessageLoop : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        received.clear();
        ASSERT_NE(plain.hwnd, nullptr);
    }

    // Runs the loop until the plain window has handled everything posted so
    // far; a loop that does not get there within five seconds fails.
    int run() {
        PostMessageA(plain.hwnd, finish, 0, 0);
        const Watchdog watchdog;
        const int code = runMessageLoop();
        EXPECT_NE(code, Watchdog::code) << "the message loop did not end";
        return code;
    }

    PlainWindow plain;
};

TEST_F(MessageLoop, ReturnsTheQuitCode) {
    const Watchdog watchdog;
    PostQuitMessage(1234);
    EXPECT_EQ(runMessageLoop(), 1234);
}

TEST_F(MessageLoop, TranslatesAndDispatchesWhatNoListTakes) {
    ProbeDlg dialog;
    dialog.create();
    Accelerators accelerators('A', 600);
    AcceleratorEntry entry{&dialog, accelerators.table, nullptr};
    acceleratorList = &entry;
    MdiClient unusedClient;  // no window: skipped
    mdiClients = &unusedClient;

    postKey(plain.hwnd, 'A');
    EXPECT_EQ(run(), finishedCode);
    // The character that translating the press posts comes after the
    // release, which was posted already.
    EXPECT_EQ(received, (std::vector<Received>{{WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}, {WM_CHAR, 'a'}}));
    EXPECT_TRUE(dialog.actions().empty()) << "the accelerators belong to another window";
}

TEST_F(MessageLoop, AnAcceleratorTakesAKeyOfItsWindowFirst) {
    ProbeDlg dialog;
    dialog.create();
    ASSERT_NE(dialog.hwnd, nullptr);
    Accelerators dialogKeys('K', 500);
    Accelerators plainKeys('K', 600);
    AcceleratorEntry noTable{&plain, nullptr, nullptr};
    AcceleratorEntry plainEntry{&plain, plainKeys.table, &noTable};
    AcceleratorEntry dialogEntry{&dialog, dialogKeys.table, &plainEntry};
    acceleratorList = &dialogEntry;

    // The dialog is also a modeless dialog and the key is addressed to it:
    // the accelerator list comes first.
    postKey(dialog.hwnd, 'K');
    postKey(plain.hwnd, 'K');
    EXPECT_EQ(run(), finishedCode);
    EXPECT_EQ(dialog.actions(), (std::vector<WPARAM>{MAKEWPARAM(500, 1)}));
    EXPECT_EQ(received, (std::vector<Received>{{WM_COMMAND, MAKEWPARAM(600, 1)}, {WM_KEYUP, 'K'}}))
        << "the press became the plain window's command; the release is dispatched";
}

TEST_F(MessageLoop, ModelessDialogsTakeTheirKeyboardMessages) {
    ProbeDlg first;
    first.create();
    ProbeDlg second;
    second.create();
    ASSERT_NE(first.hwnd, nullptr);
    ASSERT_NE(second.hwnd, nullptr);

    // Escape in a dialog's edit field is the dialog's cancel command, as
    // only the dialog manager makes it.
    postKey(GetDlgItem(first.hwnd, IDC_NAME), VK_ESCAPE);
    EXPECT_EQ(run(), finishedCode);
    ASSERT_EQ(first.actions().size(), 1u);
    EXPECT_EQ(LOWORD(first.actions()[0]), IDCANCEL);
    EXPECT_TRUE(second.actions().empty());
    EXPECT_TRUE(received.empty());
}

// An MDI client in the plain window with one child, which records the
// system commands and keys it receives and does not act on them.
std::vector<Received> childReceived;

LRESULT CALLBACK mdiChildProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SYSCOMMAND || msg == WM_KEYDOWN) {
        childReceived.push_back({msg, wParam & 0xFFF0});
        return 0;
    }
    return DefMDIChildProcA(window, msg, wParam, lParam);
}

class MdiWindows {
public:
    explicit MdiWindows(HWND frame) {
        static const ATOM childClass = [] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = mdiChildProc;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "RvxFrameMdiChild";
            return RegisterClassA(&wc);
        }();
        CLIENTCREATESTRUCT menus{nullptr, 1000};
        client.hwnd = CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                      180, 80, frame, nullptr, GetModuleHandleA(nullptr), &menus);
        child = CreateMDIWindowA(reinterpret_cast<LPCSTR>(MAKEINTATOM(childClass)), "child", 0, 0, 0, 100, 50,
                                 client.hwnd, GetModuleHandleA(nullptr), 0);
    }
    ~MdiWindows() { DestroyWindow(client.hwnd); }
    MdiWindows(const MdiWindows&) = delete;
    MdiWindows& operator=(const MdiWindows&) = delete;

    MdiClient client;
    HWND child;
};

// Holds the Ctrl key down in the thread's keyboard state while it lives.
class CtrlHeld {
public:
    CtrlHeld() {
        GetKeyboardState(saved);
        BYTE held[256];
        GetKeyboardState(held);
        held[VK_CONTROL] = held[VK_LCONTROL] = 0x80;
        SetKeyboardState(held);
    }
    ~CtrlHeld() { SetKeyboardState(saved); }
    CtrlHeld(const CtrlHeld&) = delete;
    CtrlHeld& operator=(const CtrlHeld&) = delete;

private:
    BYTE saved[256];
};

TEST_F(MessageLoop, AnMdiClientTakesItsSystemKeys) {
    MdiWindows mdi(plain.hwnd);
    ASSERT_NE(mdi.client.hwnd, nullptr);
    ASSERT_NE(mdi.child, nullptr);
    MdiClient windowless;  // skipped
    windowless.next = &mdi.client;
    mdiClients = &windowless;
    childReceived.clear();
    {
        const CtrlHeld ctrl;
        // Ctrl+F4 closes the active MDI child.
        PostMessageA(mdi.child, WM_KEYDOWN, VK_F4, 1);
        EXPECT_EQ(run(), finishedCode);
    }
    EXPECT_EQ(childReceived, (std::vector<Received>{{WM_SYSCOMMAND, SC_CLOSE}}))
        << "the key became the child's system command and was not dispatched";
}

}  // namespace
}  // namespace RUZ::frametest
