#include "programming/TriggerConditionData.h"

#include "programming/TriggerRecords.h"

#include "model/CueMacro.h"
#include "model/StreamSupport.h"

#include <QtCore/QCoreApplication>

using TriggerRecords::readAs;
using TriggerRecords::readDevice;
using TriggerRecords::writeDevice;

void TriggerConditionData::setType(qint32 type)
{
    m_type = type;
    if (type == IoModule) {
        if (!m_ioModule)
            m_ioModule.emplace();
    } else {
        m_ioModule.reset();
    }
}

qint32 TriggerConditionData::getDaliInterfaceId() const
{
    if (m_type == DaliBusPower)
        return parameters.dali.interface;
    if (m_type == DaliBallastErrors)
        return quint16(parameters.dali.address.interface) == 0xFFFF ? -1 : qint32(quint16(parameters.dali.address.interface));
    return -1;
}

void TriggerConditionData::setDaliInterfaceId(qint32 id)
{
    if (m_type == DaliBusPower)
        parameters.dali.interface = id;
    else if (m_type == DaliBallastErrors)
        parameters.dali.address.interface = qint16(id);
}

qint32 TriggerConditionData::getPlaybackGroup() const
{
    return m_type == TimelineRunning || m_type == TimelineOnstage || m_type == SceneOnstage
               ? parameters.object.playbackGroup
               : -1;
}

void TriggerConditionData::setPlaybackGroup(qint32 group)
{
    if (m_type == TimelineRunning || m_type == TimelineOnstage || m_type == SceneOnstage)
        parameters.object.playbackGroup = group;
}

void TriggerConditionData::read(InStream& in)
{
    const quint16 v = in.version();
    if (v >= 100) {
        quint8 storedType = 0;
        in >> storedType;
        setType(storedType);
        if (v >= 136 && v <= 139) {
            quint32 skipped = 0;
            in >> skipped;
        }
    }
    Parameters& p = parameters;
    Parameters::Object& o = p.object;
    Parameters::Time& t = p.time;
    Parameters::Input& pi = p.input;
    switch (m_type) {
    case TimelineRunning: case TimelineOnstage:
        readAs<quint32>(in, o.id);
        o.playbackGroup = -1;
        if (v >= 606)
            readAs<quint32>(in, o.playbackGroup);
        o.includeHoldingAtEnd = o.includePaused = false;
        if (v >= 699)
            in >> o.includeHoldingAtEnd;
        if (v >= 759)
            in >> o.includePaused;
        break;
    case RealTime:
        Model::readRecord(in, dateTimeMask);
        readAs<quint8>(in, t.realTimeOperator);
        break;
    case Astronomical:
        readAs<quint8>(in, t.fromEvent);
        readAs<quint8>(in, t.toEvent);
        for (int i = 0; i < 2; ++i) {
            if ((i == 0 ? t.fromEvent : t.toEvent) == 2)
                in >> t.hour[i] >> t.minute[i];
            else
                in >> t.offset[i];
        }
        break;
    case Lunar:
        readAs<quint8>(in, t.fromEvent);
        readAs<quint8>(in, t.toEvent);
        break;
    case Script:
        readAs<quint32>(in, o.id);
        text.clear();
        if (v >= 526)
            in >> text;
        break;
    case DigitalInput:
        readDevice(in, device);
        in >> pi.number;
        readAs<quint8>(in, pi.state);
        break;
    case DigitalWord:
        readDevice(in, device);
        in >> pi.bits >> pi.anyMask >> pi.captureMask;
        break;
    case AnalogInput:
        readDevice(in, device);
        in >> pi.number >> pi.minimum >> pi.maximum;
        break;
    case DmxInput:
        readDevice(in, device);
        if (v < 775)
            device = RDKey{100, 0};
        in >> pi.channel >> pi.minimum >> pi.maximum;
        pi.port = 0;
        if (v >= 780)
            in >> pi.port;
        break;
    case RemoteDeviceOnline: readDevice(in, device); break;
    case Button:
        readDevice(in, device);
        in >> pi.number;
        readAs<quint8>(in, pi.state);
        break;
    case EdmxPassThroughDetected:
        if (v < 704)
            readAs<quint8>(in, o.bus);
        else
            in >> o.bus;
        o.busVariable = 0xFFFF;
        if (v >= 706)
            in >> o.busVariable;
        break;
    case DaliBusPower:
        readAs<quint32>(in, p.dali.interface);
        in >> p.dali.powerState;
        break;
    case DaliBallastErrors:
        if (v <= 254)
            p.dali.address.read(in);
        else
            Model::readRecord(in, p.dali.address);
        in >> p.dali.addressVariable >> p.dali.errors >> p.dali.emergency;
        break;
    case SceneOnstage:
        readAs<quint32>(in, o.id);
        o.playbackGroup = -1;
        if (v >= 620 && !(v >= 650 && v <= 653))
            readAs<quint32>(in, o.playbackGroup);
        break;
    case IoModule: m_ioModule->read(in); break;
    case OutputEnabled: in >> p.outputProtocol; break;
    case TouchButtonPressed:
        Model::readRecord(in, matchString);
        if (v >= 618)
            readDevice(in, device);
        break;
    case ControllerOnline:
        if (v < 581)
            readAs<quint16>(in, o.id);
        else
            readAs<quint32>(in, o.id);
        break;
    default: break; // no parameters (also for codes beyond the table)
    }
}

void TriggerConditionData::write(OutStream& out) const
{
    out << quint8(m_type);
    const Parameters& p = parameters;
    const Parameters::Object& o = p.object;
    const Parameters::Time& t = p.time;
    const Parameters::Input& pi = p.input;
    switch (m_type) {
    case TimelineRunning: case TimelineOnstage:
        out << quint32(o.id) << quint32(o.playbackGroup) << o.includeHoldingAtEnd << o.includePaused;
        break;
    case RealTime:
        Model::writeRecord(out, dateTimeMask);
        out << quint8(t.realTimeOperator);
        break;
    case Astronomical:
        out << quint8(t.fromEvent) << quint8(t.toEvent);
        for (int i = 0; i < 2; ++i) {
            if ((i == 0 ? t.fromEvent : t.toEvent) == 2)
                out << t.hour[i] << t.minute[i];
            else
                out << t.offset[i];
        }
        break;
    case Lunar: out << quint8(t.fromEvent) << quint8(t.toEvent); break;
    case Script: out << quint32(o.id) << text; break;
    case DigitalInput: case Button:
        writeDevice(out, device);
        out << pi.number << quint8(pi.state);
        break;
    case DigitalWord:
        writeDevice(out, device);
        out << pi.bits << pi.anyMask << pi.captureMask;
        break;
    case AnalogInput:
        writeDevice(out, device);
        out << pi.number << pi.minimum << pi.maximum;
        break;
    case DmxInput:
        writeDevice(out, device);
        out << pi.channel << pi.minimum << pi.maximum << pi.port;
        break;
    case RemoteDeviceOnline: writeDevice(out, device); break;
    case EdmxPassThroughDetected: out << o.bus << o.busVariable; break;
    case DaliBusPower: out << quint32(p.dali.interface) << p.dali.powerState; break;
    case DaliBallastErrors:
        Model::writeRecord(out, p.dali.address);
        out << p.dali.addressVariable << p.dali.errors << p.dali.emergency;
        break;
    case SceneOnstage: out << quint32(o.id) << quint32(o.playbackGroup); break;
    case IoModule: m_ioModule->write(out); break;
    case OutputEnabled: out << p.outputProtocol; break;
    case TouchButtonPressed:
        Model::writeRecord(out, matchString);
        writeDevice(out, device);
        break;
    case ControllerOnline: out << quint32(o.id); break;
    default: break;
    }
}

QString conditionControllerNumberText(quint32 number)
{
    if (number == 0)
        return QStringLiteral("???");
    return QCoreApplication::translate("Triggers", "Controller %1").arg(number);
}
