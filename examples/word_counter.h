// Identifiers of the word counter's dialog, shared by its resource script
// and its code.
#define IDD_COUNTER 100
#define IDC_TEXT 101
#define IDC_COUNT 102
