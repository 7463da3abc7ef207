#pragma once
// One IO module package folder: package.json, the configuration JSON, the Lua scripts, icons and
// an optional readme, any of them (but the readme) possibly scrambled and stored as
// "<name>.dat". Loading checks and reads the folder once and sorts every problem into one of
// three message lists; a package with any message is not valid. Loading never changes the
// folder: scrambled icons become plain only in copies.

#include "io_modules/IoModule.h"

#include <QtCore/QString>

#include <list>
#include <set>

namespace IoModulePackageFiles {
inline constexpr const char* PackageFileName = "package.json";
inline constexpr const char* ReadmeFileName = "readme.md";
inline constexpr const char* IoModuleFileExtension = "iom";
inline constexpr const char* ConfigurationSuffix = "json";
inline constexpr const char* LuaSuffix = "lua";
inline constexpr const char* ScrambledSuffix = "dat";
inline constexpr const char* LastImportExportKey = "File/LastIoModuleImportExport";

// The largest JSON and Lua files a package may hold.
inline constexpr qint64 MaxJsonFileBytes = qint64(8) << 20;
inline constexpr qint64 MaxScriptFileBytes = qint64(16) << 20;

// "<name>.dat".
QString scrambledFileName(const QString& name);
// Whether the last suffix of the name is "dat".
bool isScrambledName(const QString& name);
// A name a package may give for one of its files: relative, with no ".." step.
bool isPackageRelativeName(const QString& name);

// Copies a file into target scrambled, as target + ".dat"; a source that is already scrambled
// is copied as it is to target. An existing target is left alone.
bool scrambleFile(const QString& source, const QString& target);
// Copies a scrambled (".dat") source into target unscrambled; any other source is copied as it
// is. A plain copy leaves an existing target alone; an unscrambled one replaces it.
bool unscrambleFile(const QString& source, const QString& target);
} // namespace IoModulePackageFiles

class IoModulePackage {
public:
    explicit IoModulePackage(const QString& path);

    void load();
    bool isValid() const;
    // 0 not loaded or with errors; over the package, configuration and script files: 1 all
    // plain, 3 all scrambled, 2 mixed.
    int scrambleState() const;

    // Copies the package's files under destination; the package, configuration and script files
    // scrambled when scramble is set (".dat" names), the readme and icons always plain. Names
    // that would leave the destination are skipped. False when a copy failed.
    bool copyTo(const QString& destination, bool scramble) const;
    // The same files, every scrambled one unscrambled under its plain name.
    bool copyUnscrambledTo(const QString& destination) const;

    const QString& path() const { return m_path; }
    const QString& packageFile() const { return m_packageFile; }
    const QString& configurationFile() const { return m_configurationFile; }
    const QString& readmeFile() const { return m_readmeFile; }
    const QString& instanceScriptFile() const { return m_instanceScriptFile; }
    const QString& moduleScriptFile() const { return m_moduleScriptFile; }
    const std::set<QString>& iconFiles() const { return m_iconFiles; }
    const std::set<QString>& sourceFiles() const { return m_sourceFiles; }
    const IoModule& module() const { return m_module; }
    const std::list<QString>& configurationErrors() const { return m_configurationErrors; }
    const std::list<QString>& packageErrors() const { return m_packageErrors; }
    const std::list<QString>& fileErrors() const { return m_fileErrors; }
    bool loaded() const { return m_loaded != 0; }

    const QString& librariesFolder() const { return m_librariesFolder; }
    void setLibrariesFolder(const QString& folder) { m_librariesFolder = folder; }

    // Line and column (from 1) of a JSON syntax error at the byte offset of the data.
    static std::pair<int, int> jsonErrorPosition(const QByteArray& data, qint64 offset);

private:
    enum class Presence { Missing, Plain, Scrambled, Outside };
    struct LoadState;

    Presence presenceIn(const QString& folder, const QString& name) const;
    template <class Parser>
    typename Parser::Record readJsonFile(Parser& parser, const QString& name, bool isPackageFile,
                                         std::list<QString>& errors, LoadState& state) const;
    QString resolveScript(const QString& name, LoadState& state) const;
    // Reports a template's icon (word "Trigger", "Condition" or "Action") or, with an empty word,
    // the module icon; true when it belongs to the icon files.
    bool checkIcon(const QString& word, const QString& templateName, const QString& name, LoadState& state) const;
    bool copyFiles(const QString& destination, bool scramble, bool unscramble) const;

    QString m_path;
    QString m_packageFile;
    QString m_configurationFile;
    QString m_readmeFile;
    QString m_instanceScriptFile;
    QString m_moduleScriptFile;
    std::set<QString> m_iconFiles;
    std::set<QString> m_sourceFiles;
    IoModule m_module;
    std::list<QString> m_configurationErrors;
    std::list<QString> m_packageErrors;
    std::list<QString> m_fileErrors;
    int m_loaded = 0;
    QString m_librariesFolder;
};
