#pragma once
// The one text under which lists, pickers, reports and issues show a project object: its user
// name, or when that is empty a default built from a type word and its user number; "N: " in
// front when the caller asks for the number; *isDefault reports whether the default was used.
//
// Every function reads the committed archive afresh and keeps nothing. An id of -1, an id that
// names no object, or an object of another class gives an empty text and leaves *isDefault as
// it was. A database or array that is not open reads as a missing object.

#include "archive/ObjectPtr.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

class Trigger;
class Space;
class Scene;
class Tag;
class TagSet;
class IoModule;
class IoMInstance;

// Groups (array 5). The reserved ids 0xFFFC-0xFFFF read "Audio", "Controllers", "Scenes" and
// "DALI" without a lookup, prefix or flag; the prefix is left out for user number 0.
QString groupDisplayName(quint32 groupId, bool withNumber, bool* isDefault = nullptr);
QString timelineDisplayName(quint32 timelineId, bool withNumber, bool* isDefault = nullptr);
// Static scenes (array 6).
QString sceneDisplayName(quint32 sceneId, bool withNumber, bool* isDefault = nullptr);
QString compositionDisplayName(quint32 compositionId, bool withNumber, bool* isDefault = nullptr,
                               int databaseId = 0);
QString adjustmentDisplayName(quint32 adjustmentId, bool withNumber, bool* isDefault = nullptr);
// An unnamed layout that a controller owns reads as that controller's text (no number, no model)
// and leaves *isDefault alone; any other unnamed layout reads "Layout N".
QString layoutDisplayName(quint32 layoutId, bool* isDefault = nullptr);
// The user name as it is, possibly empty (no default).
QString fixtureDisplayName(quint32 fixtureId, bool withNumber);
// The fixture's name with " - " and the element definition's name when the element exists.
QString fixtureElementDisplayName(quint32 fixtureId, quint32 elementId, bool withNumber);
// Bitmap fonts (array 11).
QString fontDisplayName(quint32 fontId, bool* isDefault, int databaseId = 0);
QString interfaceFontDisplayName(quint32 fontId, bool* isDefault = nullptr);
QString interfaceDisplayName(quint32 interfaceId, bool* isDefault = nullptr);
QString pageSwitcherDisplayName(quint32 switcherId, bool* isDefault = nullptr);
// The user name, else the file name of the resource path, else "Media N"; *isDefault is true
// whenever the user name was empty.
QString mediaClipDisplayName(quint32 clipId, bool* isDefault = nullptr);
QString triggerScriptDisplayName(quint32 scriptId, bool* isDefault = nullptr);
QString triggerDisplayName(quint32 triggerId, bool withNumber, bool* isDefault = nullptr);
QString triggerDisplayName(const Trigger& trigger, bool withNumber, bool* isDefault = nullptr);
QString spaceDisplayName(quint32 spaceId, bool withNumber, bool* isDefault = nullptr);
QString pixtureGroupDisplayName(quint32 groupId, bool withNumber, bool* isDefault = nullptr);
QString tagDisplayName(quint32 tagId, bool* isDefault = nullptr);

struct TagSetNameRequest {
    quint32 tagSetId = 0xFFFFFFFFu;
    bool withNumber = false;
};
struct DisplayText {
    QString text;
    bool isDefault = false;
};
// An unnamed tag set reads its type's name, or "Custom N" for a custom set.
DisplayText tagSetDisplayName(const TagSetNameRequest& request);
// Scenes of array 48: type 3 reads "Off" (default, no prefix); an unnamed scene reads its type's
// name and user number.
QString taggedSceneDisplayName(quint32 sceneId, bool withNumber, bool* isDefault = nullptr);
// Playlists of the second product (array 5 of database 3); empty when that database is not open.
QString playlistDisplayName(quint32 playlistId, bool* isDefault = nullptr);
QString customPresetDisplayName(quint32 presetId);
// Ids 0-3 are the root folders "Media", "Custom Presets", "Scenes" and "Recordings".
QString objectFolderDisplayName(quint32 folderId);
// An unnamed instance reads its module's name and its number; "???" stands for a module that no
// longer exists.
QString ioModuleInstanceDisplayName(quint32 instanceId, bool* isDefault = nullptr);
// The same text from objects already looked up; empty when either is missing.
QString ioModuleInstanceName(const IoModule* module, const IoMInstance* instance, bool* isDefault = nullptr);
// An unnamed supply reads its type name only when useTypeName is set; *isDefault is true
// whenever the user name was empty.
QString kinetPowerSupplyDisplayName(quint32 supplyId, bool withNumber, bool useTypeName, bool* isDefault = nullptr);
// With withSource, an Art-Net or sACN source with a universe gets " - <protocol> <universe>".
QString edmxPassThroughBusDisplayName(quint32 busId, bool withNumber, bool withSource, bool* isDefault = nullptr);
// Key: pixture index in bits 8-31, container number in bits 0-7. The text is the name of the
// pixture's fixture model, with "N: " and the pixture's number when asked.
QString pixtureDisplayName(quint32 pixtureKey, bool withNumber);

// Typed lookups (arrays 45, 48, 47, 46); null when the id names no object of that class.
Archive::ConstObjectPtr<Space> getSpace(quint32 id, int databaseId = 0);
Archive::ConstObjectPtr<Scene> getScene(quint32 id, int databaseId = 0);
Archive::ConstObjectPtr<Tag> getTag(quint32 id, int databaseId = 0);
Archive::ConstObjectPtr<TagSet> getTagSet(quint32 id, int databaseId = 0);
// "Tag N" with the tag's user number; the by-id form is empty when there is no such tag.
QString defaultTagName(const Tag& tag);
QString defaultTagNameById(quint32 tagId);
