// The chat room's chat lines: sending the typed line (trimmed, flood-guarded, echoed wrapped with the
// player's name), showing the received lines, and the line wrapper the lobby, the race's message lines
// and the front end's message pages share. Also the cleaner applied to server message texts.
#pragma once

#include <cstdint>

// Names shown before a chat line are cut to this many characters.
inline constexpr int32_t kChatNameMax = 16;
// The chat terminal's line width, from which the shown name's length is taken.
inline constexpr int32_t kChatLineWidth = 46;
// The longest typed text taken from the edit line.
inline constexpr int32_t kTypedChatMax = 85;

// Sends and echoes the chat edit line: leading and trailing blanks removed; an empty line only clears
// the edit line; within 1 s of the previous own line nothing happens (the text stays); otherwise the
// line is echoed as " name> piece" (up to five pieces wrapped to 46 minus the name's length) in the own
// slot's colour, sent whole to every player, and the edit line cleared.
void SendTypedChatLine();
// Moves the received lines into the chat terminal in arrival order, each wrapped to 46 minus its
// sender's name length and shown in the sender slot's colour; lines of slots not connected are dropped.
void ShowReceivedChatLines();

// Fills up to `lines` starts of display lines of at most `width` characters (at least 1) in `text`,
// the others null: a line feed within the width ends a line (and becomes a blank), else the line breaks
// after the last blank within the width, else is cut hard at the width; the last start holds the whole
// remainder. Line i shows from its start up to the next start.
void WrapChatText(int32_t lines, int32_t width, char* text, char** starts);
// Splits `text` (at most 85 characters taken) into two lines of at most 46 minus the length of `name`
// characters, breaking after the last blank within the width, else at the width. Each output holds at
// least 86 bytes; the second is empty when the text fits on one line.
void SplitChatTextTwoLines(const char* text, const char* name, char* first, char* second);
// Wraps a fixed sample sentence to width 9 in at most 4 lines and copies the pieces out (each output
// at least 33 bytes; unused ones empty). Returns the number of pieces.
int32_t WrapChatTextTest(char pieces[4][33]);

// In place: every character below 32 or above 128 becomes a blank, except the line feed and the
// letters 220, 223 and 252.
void ReplaceUnprintableChars(char* text);

// The length of a shown name, bounded to kChatNameMax.
int32_t chatNameLength(const char* name);
