#pragma once
// The JSON form of a particle system's parameters, as the particle element editor shows and
// edits them: the writer turns the record into one JSON object, the validating reader applies
// a document to a record. The particle sprite is not part of the JSON form.

#include "programming/ParticleSystem.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QString>

// The opacity path names by index (0 "Constant" to 7 "OscillateSine"); a null string for any
// other index (8 means no path).
QString particleOpacityPathName(quint16 index);

QJsonDocument particleSysParamsToJson(const ParticleSystem::SysParams& params);

// Applies the document to `params`. A document that is not an object, or a known key whose value
// has the wrong type or lies outside its range, fails the read; `params` is then left exactly as
// it was (the document is read into a copy). Absent and unknown keys change nothing.
bool particleSysParamsFromJson(const QJsonDocument& document, ParticleSystem::SysParams& params);
