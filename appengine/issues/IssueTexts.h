#pragma once
// Texts and small look-ups the issue checks share: the translation of a message, the names the
// messages fill in, and the wildcard match of control keys in actions.

#include "archive/ObjectBase.h"

#include <QtCore/QString>

class RDKey;
class SerialString;

namespace IssueText {

// A message of the issue checker, translated in its context.
QString tr(const char* text);

// "<model name> <number>" of a remote-device reference; the model name alone for number 0.
QString remoteDeviceTypeName(const RDKey& device);
// The device's name, or its model name with its number when it has none; empty when missing.
QString remoteDeviceDisplayName(quint32 deviceId);
// A pattern's bytes as Latin-1 text, each placeholder as "*".
QString serialStringToText(const SerialString& pattern);
// The universe's patch point: protocol name and universe number.
QString universeDisplayName(quint32 universeId);
// The DALI interface's name, or "Interface N" by its id.
QString daliInterfaceDisplayName(qint32 interfaceId);
// A controller reference as the controller messages show it: the display name of a resolved
// controller id, "All Controllers" for -2, empty for none.
QString controllerReferenceName(qint32 reference);

// The message of a device's memory card state (NodeStatus::MemoryCard); empty for a good card.
QString memoryCardMessage(int card, const QString& serial);

// Whether the whole key fits a file-name wildcard pattern: "*" any run and "?" any one
// character, neither matching "/", everything else literal and case-sensitive. Patterns and
// keys longer than MaxWildcardLength never match, so a match costs at most that length squared.
inline constexpr qsizetype MaxWildcardLength = 256;
bool wildcardMatches(const QString& pattern, const QString& key);

// Whether the project's resource or file exists; a relative path is taken from the project's
// working folder. Nothing is opened.
bool resourceFileExists(const QUuid& resourceId);
bool projectFileExists(const QString& path);
// The path a resource stands for; empty when unknown.
QString resourceFilePath(const QUuid& resourceId);

} // namespace IssueText
