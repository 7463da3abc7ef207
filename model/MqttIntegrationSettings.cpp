#include "model/MqttIntegrationSettings.h"

#include "model/StreamSupport.h"

MODEL_REGISTER_CLASS(MqttIntegrationSettings)

void MqttIntegrationSettings::read(InStream& in)
{
    in >> firstSwitch >> firstText >> port >> secondSwitch >> secondText >> thirdText >> fourthText;
}

void MqttIntegrationSettings::write(OutStream& out) const
{
    out << firstSwitch << firstText << port << secondSwitch << secondText << thirdText << fourthText;
}
