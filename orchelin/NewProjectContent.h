#pragma once
// What a new project starts with besides the defaults every project gets: the colour swatch and
// palette, the first timeline with its cue list open in the timeline view, the controllers the
// user asked for, the preset-library filter that suits them and a first layout with its space.

#include <QtCore/QString>

#include <vector>

struct NewControllerSpec {
    QString name;
    qint32 userNumber = 1;
    quint8 type = 1;
    QString serial;
    quint32 capacity = 0; // channels; 0 takes the type's own capacity
};

namespace NewProjectContent {

// The controllers of a new project made without the wizard: one of type 1.
std::vector<NewControllerSpec> defaultControllers();

// Inside the new project's edit transaction on that database.
void apply(int databaseId, const std::vector<NewControllerSpec>& controllers);

} // namespace NewProjectContent
