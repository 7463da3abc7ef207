// Runs emulated controllers on this machine's loopback network so that the program can be tried
// without hardware: add each printed "127.0.0.1:port" as a controller address in the program.
// With --discovery the emulator also answers discovery queries on the discovery group of the
// settings group "Network/Nodes", joined on the loopback interface only.

#include "common/comms/NodeNetworkSettings.h"
#include "common/comms/PasswordDigest.h"
#include "testsupport/controller_emulator/ControllerEmulator.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>
#include <QtCore/QTextStream>

#include <algorithm>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orchelin_controller_emulator"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Emulated controllers on 127.0.0.1 for trying the program without hardware."));
    parser.addHelpOption();
    const QCommandLineOption count(QStringLiteral("count"), QStringLiteral("Number of controllers (1-200)."), QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption model(QStringLiteral("model"), QStringLiteral("Product model id (1-10, 101-119)."), QStringLiteral("id"), QStringLiteral("1"));
    const QCommandLineOption serial(QStringLiteral("serial"), QStringLiteral("First serial number."), QStringLiteral("number"), QStringLiteral("100001"));
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("Secure the controllers with user \"admin\" and this password (read from the environment variable ORCHELIN_EMULATOR_PASSWORD when the value is '-')."),
                                      QStringLiteral("text"));
    const QCommandLineOption discovery(QStringLiteral("discovery"), QStringLiteral("Answer discovery queries on loopback."));
    parser.addOptions({count, model, serial, password, discovery});
    parser.process(app);

    QSettings settings;
    NodeNetworkSettings::setCurrent(NodeNetworkSettings::fromSettings(settings));
    setDigestSalts(DigestSalts::fromSettings(settings));

    const int n = std::clamp(parser.value(count).toInt(), 1, 200);
    const int modelId = parser.value(model).toInt();
    const qlonglong firstSerial = parser.value(serial).toLongLong();
    QString secret = parser.value(password);
    if (secret == QLatin1String("-"))
        secret = qEnvironmentVariable("ORCHELIN_EMULATOR_PASSWORD");

    Emulator::ControllerEmulator emulator;
    QTextStream out(stdout);
    for (int i = 0; i < n; ++i) {
        Emulator::NodeConfig config;
        config.model = modelId;
        config.serial = QString::number(firstSerial + i);
        if (!secret.isEmpty())
            config.multicastKey = 0x1000u + uint32_t(i);
        Emulator::EmulatedNode* node = emulator.addNode(config);
        if (!node->isListening()) {
            QTextStream(stderr) << "cannot listen on 127.0.0.1\n";
            return 1;
        }
        if (!secret.isEmpty())
            node->setUser(QStringLiteral("admin"), secret, 7);
        out << node->hostText() << "  model " << modelId << "  serial " << config.serial << Qt::endl;
    }
    if (parser.isSet(discovery) && !emulator.startDiscovery()) {
        QTextStream(stderr) << "discovery needs a loopback or multicast discovery group in \"Network/Nodes\"\n";
        return 1;
    }
    return app.exec();
}
