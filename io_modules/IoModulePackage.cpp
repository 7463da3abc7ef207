#include "io_modules/IoModulePackage.h"

#include "io_modules/IoMConfigurationParser.h"
#include "io_modules/IoMPackageParser.h"
#include "io_modules/IoModuleLuaFile.h"
#include "nimbet_core/ScrambledFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <lua.hpp>

#include <map>
#include <memory>

using namespace IoModulePackageFiles;

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("IoModulePackage", text);
}

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

// Array ids of the template kinds, with the word naming each in messages.
const std::vector<std::pair<quint32, const char*>>& templateKinds()
{
    static const std::vector<std::pair<quint32, const char*>> kinds = {
        {16, QT_TRANSLATE_NOOP("IoModulePackage", "Trigger")},
        {17, QT_TRANSLATE_NOOP("IoModulePackage", "Condition")},
        {18, QT_TRANSLATE_NOOP("IoModulePackage", "Action")}};
    return kinds;
}

bool isImageSuffix(const QString& suffix)
{
    static const std::set<QString> suffixes = {
        QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
        QStringLiteral("bmp"), QStringLiteral("ppm"), QStringLiteral("pgm"), QStringLiteral("pbm"),
        QStringLiteral("xbm"), QStringLiteral("xpm"), QStringLiteral("svg")};
    return suffixes.count(suffix) != 0;
}

// The file name's part after its first dot (QFileInfo::completeSuffix of the name alone).
QString completeSuffix(const QString& name)
{
    return QFileInfo(name).completeSuffix();
}

// Reads a whole file, unscrambled when it is a ".dat" file.
bool readWholeFile(const QString& path, bool scrambled, QByteArray& bytes)
{
    QFile file(path);
    if (!scrambled) {
        if (!file.open(QIODevice::ReadOnly))
            return false;
        bytes = file.readAll();
        return true;
    }
    BasicScrambledFile reader(&file);
    if (!reader.openForReading())
        return false;
    bytes = reader.readAll();
    reader.close();
    return true;
}

// Whether the path, once links are followed, lies inside the canonical folder.
bool resolvesInside(const QString& canonicalFolder, const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonicalFolder.isEmpty() && canonical.startsWith(canonicalFolder + u'/');
}

// Where a script named "libs/<file>" lies in the libraries folder: "<file up to its first
// dot>/<file>" (libs/json.lua is json/json.lua); other names are unchanged.
QString libraryName(const QString& name)
{
    if (!name.startsWith(QStringLiteral("libs/")))
        return name;
    const QString rest = name.mid(5);
    return rest.section(u'.', 0, 0) + u'/' + rest;
}

// Makes the folder of a target inside destination; false when the target would lie outside it.
bool prepareTarget(const QString& destination, const QString& name, QString& target)
{
    if (!isPackageRelativeName(name))
        return false;
    target = destination + u'/' + name;
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    const QString canonicalDestination = QFileInfo(destination).canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder != canonicalDestination && !canonicalFolder.startsWith(canonicalDestination + u'/'))
        return false;
    // Never write through a link that is already there.
    return !QFileInfo(target).isSymLink();
}

} // namespace

// ---- File helpers

QString IoModulePackageFiles::scrambledFileName(const QString& name)
{
    return name + u'.' + latin(ScrambledSuffix);
}

bool IoModulePackageFiles::isScrambledName(const QString& name)
{
    return QFileInfo(name).suffix() == latin(ScrambledSuffix);
}

bool IoModulePackageFiles::isPackageRelativeName(const QString& name)
{
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.startsWith(u'/') || name.contains(QChar(0)))
        return false;
    const QStringList steps = name.split(u'/');
    return !steps.contains(QStringLiteral(".."));
}

bool IoModulePackageFiles::scrambleFile(const QString& source, const QString& target)
{
    if (isScrambledName(source))
        return QFile::copy(source, target);
    QByteArray bytes;
    if (!readWholeFile(source, false, bytes))
        return false;
    QFile file(scrambledFileName(target));
    BasicScrambledFile writer(&file);
    if (!writer.openForWriting())
        return false;
    const bool written = writer.write(bytes) == bytes.size();
    return writer.close() && written;
}

bool IoModulePackageFiles::unscrambleFile(const QString& source, const QString& target)
{
    if (!isScrambledName(source))
        return QFile::copy(source, target);
    QByteArray bytes;
    if (!readWholeFile(source, true, bytes))
        return false;
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

// ---- Package

struct IoModulePackage::LoadState {
    QString canonicalPath;
    std::list<QString> fileErrors;
};

IoModulePackage::IoModulePackage(const QString& path) : m_path(path) {}

bool IoModulePackage::isValid() const
{
    return m_loaded == 1 && m_configurationErrors.empty() && m_packageErrors.empty() && m_fileErrors.empty();
}

std::pair<int, int> IoModulePackage::jsonErrorPosition(const QByteArray& data, qint64 offset)
{
    if (offset < 1 || offset > data.size())
        return {1, 1};
    const QByteArrayView before(data.constData(), offset);
    const int line = 1 + int(before.count('\n'));
    const qsizetype lastFeed = before.lastIndexOf('\n');
    const int column = lastFeed < 0 ? int(offset + 1) : int(offset - lastFeed);
    return {line, column};
}

IoModulePackage::Presence IoModulePackage::presenceIn(const QString& folder, const QString& name) const
{
    if (name.isEmpty())
        return Presence::Missing;
    if (!isPackageRelativeName(name))
        return Presence::Outside;
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString plain = folder + u'/' + name;
    const QString scrambled = scrambledFileName(plain);
    for (const auto& [candidate, presence] : {std::pair{plain, Presence::Plain}, std::pair{scrambled, Presence::Scrambled}}) {
        const QFileInfo info(candidate);
        if (!info.exists())
            continue;
        if (!resolvesInside(canonicalFolder, candidate))
            return Presence::Outside;
        if (info.isFile())
            return presence;
    }
    return Presence::Missing;
}

template <class Parser>
typename Parser::Record IoModulePackage::readJsonFile(Parser& parser, const QString& name, bool isPackageFile,
                                                      std::list<QString>& errors, LoadState& state) const
{
    using Record = typename Parser::Record;
    const QString path = m_path + u'/' + name;
    const QString fileName = QFileInfo(name).fileName();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QFile file(path);
    if (QFileInfo(path).size() > MaxJsonFileBytes) {
        state.fileErrors.push_back(tr("The file %1 is larger than the maximum of %2 bytes")
                                       .arg(fileName)
                                       .arg(MaxJsonFileBytes));
        return Record();
    }
    QByteArray bytes;
    if (!readWholeFile(path, isScrambledName(name), bytes)) {
        state.fileErrors.push_back(isPackageFile ? tr("Could not open package file at %1").arg(absolute)
                                                 : tr("Could not open configuration file at %1").arg(absolute));
        return Record();
    }
    Record record;
    IoMErrorList messages;
    QJsonParseError parseError;
    parser.prefix = fileName + QStringLiteral(": ");
    parseJsonDocument(parser, bytes, record, messages, parseError);
    if (parseError.error != QJsonParseError::NoError) {
        const auto [line, column] = jsonErrorPosition(bytes, parseError.offset);
        errors = {tr("Error while parsing JSON in %1 at (line %2, col %3) [%4]")
                      .arg(fileName)
                      .arg(line)
                      .arg(column)
                      .arg(parseError.errorString())};
        return record;
    }
    if (!messages.empty())
        errors = std::move(messages);
    return record;
}

QString IoModulePackage::resolveScript(const QString& name, LoadState& state) const
{
    const QString packageName = latin(PackageFileName);
    QString folder = m_path;
    QString fileName = name;
    Presence presence = presenceIn(m_path, name);
    if (presence == Presence::Missing && !m_librariesFolder.isEmpty()) {
        const QString mapped = libraryName(name);
        const Presence inLibraries = presenceIn(m_librariesFolder, mapped);
        if (inLibraries != Presence::Missing) {
            presence = inLibraries;
            folder = m_librariesFolder;
            fileName = mapped;
        }
    }
    bool ok = true;
    if (presence == Presence::Outside) {
        state.fileErrors.push_back(
            tr("Path %1 specified in %2 must lie inside the IO module directory").arg(name, packageName));
        ok = false;
    } else if (presence == Presence::Missing) {
        state.fileErrors.push_back(
            tr("Lua script at path %1 specified in %2 does not exist in the directory").arg(name, packageName));
        ok = false;
    }
    if (completeSuffix(name) != latin(LuaSuffix)) {
        state.fileErrors.push_back(tr("Lua script at path %1 specified in %2 is not a lua file").arg(name, packageName));
        ok = false;
    }
    const bool scrambled = presence == Presence::Scrambled;
    if (ok) {
        const QString file = folder + u'/' + (scrambled ? scrambledFileName(fileName) : fileName);
        QString message;
        if (QFileInfo(file).size() > MaxScriptFileBytes) {
            message = tr("The file is larger than the maximum of %1 bytes").arg(MaxScriptFileBytes);
        } else {
            std::unique_ptr<lua_State, decltype(&lua_close)> lua(luaL_newstate(), &lua_close);
            QByteArray bytes;
            if (!lua)
                message = tr("No Lua state could be made");
            else if (!loadIoModuleLuaFile(file, scrambled, lua.get(), bytes, message, QFileInfo(file).fileName()))
                ; // message set by the loader
            else
                message.clear();
        }
        if (!message.isEmpty())
            state.fileErrors.push_back(
                tr("Error parsing Lua script at path %1 specified in %2. [%3]").arg(name, packageName, message));
    }
    return scrambled ? scrambledFileName(name) : name;
}

bool IoModulePackage::checkIcon(const QString& word, const QString& templateName, const QString& name,
                                LoadState& state) const
{
    const bool recognised = isImageSuffix(QFileInfo(name).suffix());
    const Presence presence = presenceIn(m_path, name);
    const bool present = presence == Presence::Plain || presence == Presence::Scrambled;
    if (word.isEmpty()) {
        // The module icon.
        if (!recognised)
            state.fileErrors.push_back(tr("Module icon is not in a recognised image format"));
        else if (presence == Presence::Outside)
            state.fileErrors.push_back(tr("Path %1 of the module icon must lie inside the IO module directory").arg(name));
        else if (!present)
            state.fileErrors.push_back(tr("Module icon does not exist at the specified path"));
        return recognised && present;
    }
    if (!recognised)
        state.fileErrors.push_back(
            tr("For %1 named %2, icon is not in a recognised image format").arg(word, templateName));
    if (presence == Presence::Outside)
        state.fileErrors.push_back(
            tr("For %1 named %2, the icon path must lie inside the IO module directory").arg(word, templateName));
    else if (!present)
        state.fileErrors.push_back(tr("For %1 named %2, no icon exists at the path specified").arg(word, templateName));
    return present;
}

void IoModulePackage::load()
{
    if (m_loaded == 1)
        return;
    LoadState state;
    std::list<QString> configurationErrors;
    std::list<QString> packageErrors;

    const QFileInfo folderInfo(m_path);
    if (!folderInfo.isDir()) {
        m_fileErrors = {tr("No directory exists at the path %1").arg(m_path)};
        return;
    }
    state.canonicalPath = folderInfo.canonicalFilePath();

    const QString packageName = latin(PackageFileName);
    const Presence packagePresence = presenceIn(m_path, packageName);
    if (packagePresence != Presence::Plain && packagePresence != Presence::Scrambled) {
        m_fileErrors = {tr("%1 must be present in the root of the IO module directory").arg(packageName)};
        return;
    }
    const QString packageFile =
        packagePresence == Presence::Scrambled ? scrambledFileName(packageName) : packageName;
    IoMPackageParser packageParser;
    const IoMPackage package = readJsonFile(packageParser, packageFile, true, packageErrors, state);

    // Configuration.
    QString configurationFile;
    IoMConfiguration configuration;
    const Presence configPresence = presenceIn(m_path, package.config);
    bool configOk = true;
    if (configPresence == Presence::Outside) {
        state.fileErrors.push_back(
            tr("Path %1 specified in %2 must lie inside the IO module directory").arg(package.config, packageName));
        configOk = false;
    } else if (configPresence == Presence::Missing) {
        state.fileErrors.push_back(tr("Configuration file at path %1 specified in %2 does not exist in the directory")
                                       .arg(package.config, packageName));
        configOk = false;
    }
    if (completeSuffix(package.config) != latin(ConfigurationSuffix)) {
        state.fileErrors.push_back(tr("The configuration file %1 specified in %2 is not the correct format. The format "
                                      "must be %3.")
                                       .arg(package.config, packageName, latin(ConfigurationSuffix)));
        configOk = false;
    }
    if (configOk) {
        configurationFile =
            configPresence == Presence::Scrambled ? scrambledFileName(package.config) : package.config;
        IoMConfigurationParser configurationParser(package.ioModuleApiVersion);
        configuration = readJsonFile(configurationParser, configurationFile, false, configurationErrors, state);
        for (const auto& [kind, word] : templateKinds()) {
            std::map<QString, int> counts;
            for (const IoMTriggerConditionActionTemplate& templ : configuration.templatesOf(kind))
                ++counts[templ.name];
            for (const auto& [name, count] : counts) {
                if (count > 1)
                    state.fileErrors.push_back(tr("%1 name %2 is used more than once").arg(tr(word), name));
            }
        }
    }

    // Scripts.
    const QString instanceScript = resolveScript(package.instanceMain, state);
    const QString moduleScript = package.moduleMain.isEmpty() ? QString() : resolveScript(package.moduleMain, state);
    std::set<QString> sources;
    for (const QString& source : package.sources)
        sources.insert(resolveScript(source, state));

    // Icons.
    std::set<QString> icons;
    for (const auto& [kind, word] : templateKinds()) {
        for (const IoMTriggerConditionActionTemplate& templ : configuration.templatesOf(kind)) {
            if (templ.icon.isEmpty())
                continue;
            if (checkIcon(tr(word), templ.name, templ.icon, state))
                icons.insert(templ.icon);
        }
    }
    if (!configuration.icon.isEmpty() && checkIcon(QString(), QString(), configuration.icon, state))
        icons.insert(configuration.icon);

    m_module = IoModule();
    m_module.package() = package;
    if (configurationErrors.empty() && packageErrors.empty() && state.fileErrors.empty()) {
        m_module.setSourcePath(m_path + u'/' + packageName);
        m_module.configuration() = configuration;
        m_packageFile = packageFile;
        m_configurationFile = configurationFile;
        m_readmeFile = presenceIn(m_path, latin(ReadmeFileName)) == Presence::Plain ? latin(ReadmeFileName) : QString();
        m_instanceScriptFile = instanceScript;
        m_moduleScriptFile = moduleScript;
        m_sourceFiles = std::move(sources);
        m_iconFiles = std::move(icons);
    }
    m_configurationErrors = std::move(configurationErrors);
    m_packageErrors = std::move(packageErrors);
    m_fileErrors = std::move(state.fileErrors);
    m_loaded = 1;
}

int IoModulePackage::scrambleState() const
{
    if (!isValid())
        return 0;
    std::vector<QString> names = {m_packageFile, m_configurationFile, m_instanceScriptFile};
    if (!m_moduleScriptFile.isEmpty())
        names.push_back(m_moduleScriptFile);
    names.insert(names.end(), m_sourceFiles.begin(), m_sourceFiles.end());
    int scrambled = 0;
    for (const QString& name : names)
        scrambled += isScrambledName(name) ? 1 : 0;
    if (scrambled == 0)
        return 1;
    return scrambled == int(names.size()) ? 3 : 2;
}

bool IoModulePackage::copyFiles(const QString& destination, bool scramble, bool unscramble) const
{
    if (!QDir().mkpath(destination))
        return false;
    bool ok = true;
    const auto copyOne = [&](const QString& name, bool mayScramble) {
        QString target;
        const bool scrambled = isScrambledName(name);
        const QString plainName = scrambled ? name.chopped(int(qstrlen(ScrambledSuffix)) + 1) : name;
        if (!prepareTarget(destination, unscramble ? plainName : name, target)) {
            ok = false;
            return;
        }
        QString source = m_path + u'/' + name;
        // A library script the package does not hold comes from the libraries folder.
        if (!QFileInfo(source).isFile() && !m_librariesFolder.isEmpty()) {
            const QString library = m_librariesFolder + u'/' + libraryName(name);
            if (QFileInfo(library).isFile() && resolvesInside(QFileInfo(m_librariesFolder).canonicalFilePath(), library))
                source = library;
        }
        if (unscramble)
            ok = unscrambleFile(source, target) && ok;
        else if (scramble && mayScramble && !scrambled)
            ok = scrambleFile(source, target) && ok;
        else
            ok = QFile::copy(source, target) && ok;
    };
    for (const QString& name : {m_packageFile, m_configurationFile, m_instanceScriptFile, m_moduleScriptFile}) {
        if (!name.isEmpty())
            copyOne(name, true);
    }
    if (!m_readmeFile.isEmpty())
        copyOne(m_readmeFile, false);
    for (const QString& name : m_sourceFiles)
        copyOne(name, true);
    // Icons are always plain in a copy, whichever form the package holds.
    for (const QString& name : m_iconFiles) {
        QString target;
        if (!prepareTarget(destination, name, target)) {
            ok = false;
            continue;
        }
        const QString plain = m_path + u'/' + name;
        ok = (QFileInfo(plain).isFile() ? QFile::copy(plain, target) : unscrambleFile(scrambledFileName(plain), target))
             && ok;
    }
    return ok;
}

bool IoModulePackage::copyTo(const QString& destination, bool scramble) const
{
    return copyFiles(destination, scramble, false);
}

bool IoModulePackage::copyUnscrambledTo(const QString& destination) const
{
    return copyFiles(destination, false, true);
}
