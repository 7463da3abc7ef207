#pragma once
// The kinds of project resources (one bit each; a reference carries exactly one) and the
// project's choice of what to do with resources whose source file changed.

#include <QtCore/QFlags>
#include <QtCore/QString>

enum class ResourceType : quint32 {
    LayoutBackground = 2,
    MediaClip = 4,
    InterfaceFont = 8,
    OutputMaskImage = 16,
    DmxRecording = 64,
    CustomFixtureProfile = 128,
    InterfaceImage = 256,
};
Q_DECLARE_FLAGS(ResourceTypes, ResourceType)
Q_DECLARE_OPERATORS_FOR_FLAGS(ResourceTypes)

// The label of a type in the resource type editors; empty for types they do not offer.
QString resourceTypeLabel(ResourceType type);

enum class ResourceUpdateChoice : quint32 {
    AlwaysAsk = 0,
    AlwaysUpdate = 1,
    NeverUpdate = 2,
};

QString resourceUpdateChoiceLabel(ResourceUpdateChoice choice);
