// Identifiers of the test programs' dialog templates and controls, shared by
// the resource script and the tests.
#define IDD_PROBE 100
#define IDD_PLAIN 101
#define IDC_NAME 110
