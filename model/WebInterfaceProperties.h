#pragma once
// The project's web-interface settings stored in the project file (array 0, index 6): whether
// text command lines are parsed by a custom Lua parser, and that parser's source. The parser is
// project-carried Lua: it is only stored here and runs only inside the script sandbox. The
// custom web-interface files live in the project folder "web_interface", not here.

#include "archive/ObjectBase.h"
#include "model/ArchiveTypes.h"

#include <QtCore/QString>

class WebInterfaceProperties : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 177;

    bool useLuaParser = false;
    QString customParser;

    // Older streams carry web-interface entries before the flag; they are dropped after
    // telling the load's collector whether there were any.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    WebInterfaceProperties* clone() const override { return new WebInterfaceProperties(*this); }
    friend bool operator==(const WebInterfaceProperties& a, const WebInterfaceProperties& b)
    {
        return a.useLuaParser == b.useLuaParser && a.customParser == b.customParser;
    }
};
