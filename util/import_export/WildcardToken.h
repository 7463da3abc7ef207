#pragma once
// The wildcard token of serial, Ethernet and text payloads, as editors and importers read it:
// "<" [variable ","] [count] letter [":" range] ">", or the bare "<s>" for a string of any
// length. Letters: c/C character (count 1-4), d/D decimal (1-10), x hexadecimal (1-8), X
// upper-case hexadecimal when sending (1-8), s/S string (any length).

#include <QtCore/QString>

#include <optional>

struct TriggerWildcard;

// Reads one token (from "<" to ">" inclusive) into the wildcard. `output` is true for action
// payloads, whose variable prefix (counted from 1) names the variable to insert; trigger and
// condition payloads accept a prefix and ignore it. Returns nothing on success, else the one
// message that says what is wrong (translated in the context "parseWildcard"); the wildcard is
// then left as it was. The position is never touched: the caller places the wildcard.
std::optional<QString> parseWildcard(const QString& token, TriggerWildcard& wildcard, bool output);
