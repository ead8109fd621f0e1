// The main screen: terminal area (rows 1-22), separator (row 23), status line (row 24) and key
// bar (row 25); the status-line fields that other units write; and the two alert sounds.
#pragma once

#include "platform/video.h"
#include "screen/text.h"

// Status line: row 24, written with ShowStatusField(column, kStatusRow, kTerminalTop,
// kTerminalBottom, text, attribute) so the terminal area stays the console window.
constexpr int kTerminalTop = 1;
constexpr int kTerminalBottom = 22;
constexpr int kSeparatorRow = 23;
constexpr int kStatusRow = 24;
constexpr int kKeyBarRow = 25;

constexpr int kSatelliteFieldColumn = 1;  // "FTL0 MicroSat: " + callsign
constexpr int kCallsignFieldColumn = 16;  // a changed callsign + "   "
constexpr int kModeFieldColumn = 35;
constexpr int kPrinterFieldColumn = 50;
constexpr int kLinkFieldColumn = 56;
constexpr int kProgramFieldColumn = 69;

constexpr TextAttribute kAttributeTerminal = 0x02;
constexpr TextAttribute kAttributeSatellite = 0x0C;
constexpr TextAttribute kAttributeMode = 0x02;
constexpr TextAttribute kAttributePrinter = 0x0A;
constexpr TextAttribute kAttributeLink = 0x0E;
constexpr TextAttribute kAttributeLinkBlink = 0x8E;  // "CONNECT" and "WAITING"

inline constexpr char kSatelliteLabel[] = "FTL0 MicroSat: ";
inline constexpr char kModeTerminal[] = "MODE: TERMINAL";
inline constexpr char kModeServer[] = "MODE: SERVER  ";
inline constexpr char kModeReview[] = "MODE: REVIEW  ";
inline constexpr char kPrinterOn[] = "PRN";
inline constexpr char kPrinterOff[] = "   ";
inline constexpr char kLinkStandby[] = "STANDBY  ";
inline constexpr char kLinkConnect[] = "CONNECT";
inline constexpr char kLinkWaiting[] = "WAITING";
inline constexpr char kLinkDirectory[] = "DIRECTORY";
inline constexpr char kLinkDownload[] = "DOWNLOAD ";
inline constexpr char kLinkUpload[] = "UPLOAD   ";
inline constexpr char kProgramName[] = "ORBLINK v1.0";

// Kinds of DrawMainScreen.
constexpr int kMainKeyBar = 1;
constexpr int kReviewKeyBar = 2;
constexpr int kListingHeader = 3;

// The text of row 25 as last drawn; empty at start, kept between redraws.
extern ShortString gKeyBarText;
void ResetMainScreen();

// Redraws the fixed parts (steps by kind: 1 main bar, 2 review bar, 3 listing header on row 1
// with the console window on rows 2-22). Kinds 1 and 2 leave the console window on the
// terminal area in 0x02.
void DrawMainScreen(int kind, bool drawStatusLine);

// A status-line field at `column` of row 24; the terminal area stays the console window with
// the caller's cursor and attribute.
void ShowStatusLineField(int column, const ShortString& text, TextAttribute attribute);
// The fields by name: link state at column 56; mode at 35 in 0x02; printer echo at 50 in 0x0A
// ("PRN" or three spaces); the changed callsign at 16 in 0x0C (the caller adds its "   ").
void ShowLinkField(const ShortString& text, TextAttribute attribute);
void ShowModeField(const ShortString& text);
void ShowPrinterField(bool on);
void ShowSatelliteField(const ShortString& text);

// 300, 600 and 900 Hz for 100 ms each: 300 ms.
void ErrorBeep();
// 1200 Hz 350 ms, silence 80, 1200 Hz 50, silence 80, 1200 Hz 50: 610 ms.
void SessionEndAlert();
