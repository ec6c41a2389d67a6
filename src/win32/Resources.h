#pragma once

// The program's resources, by the ids its resource script and its code share.
// Plain macros: the resource compiler reads this file too.

// The program's icon, six images; the first icon, so Explorer shows it too.
#define IDI_TOLLMERE 1
// The main window's banner, a progressive JPEG (RCDATA).
#define IDR_BANNER 101
// The glyph beside the account fields, drawn transparent.
#define IDB_AUTHENTICATION 102
// The computer browser's icon and the network tree's four 16 x 16 images side
// by side, both PNG (RCDATA).
#define IDR_COMPUTER_BROWSER_ICON 103
#define IDR_NETWORK_IMAGES 104
