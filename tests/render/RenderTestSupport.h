#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>
#include <vector>

// What one run of the renderer program left.
struct TProgramRun
{
    int ExitCode = -1;
    QString Output;
    QString Errors;
};

// The file at Path, holding Contents, as an earlier render would leave it.
inline bool WriteFile(const QString& Path, const QByteArray& Contents)
{
    QFile file(Path);
    return file.open(QIODevice::WriteOnly) && file.write(Contents) == Contents.size();
}

// What the file at Path holds now.
inline QByteArray ReadFile(const QString& Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The environment the renderer runs in: no screen, and a runtime directory,
// since Qt warns on stderr when it is unset.
inline QProcessEnvironment RenderEnvironment()
{
    static const QTemporaryDir runtimeDir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
    return environment;
}

// Runs dotticker-render with Arguments and waits for it to end.
inline TProgramRun RunRenderProgram(const QStringList& Arguments,
                                    const QProcessEnvironment& Environment = RenderEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(Environment);
    process.start(QStringLiteral(RENDER_PROGRAM), Arguments);
    process.waitForFinished(120000);
    TProgramRun run;
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Output = QString::fromUtf8(process.readAllStandardOutput());
    run.Errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Every entry of Directory, hidden ones too, one per line with what it holds:
// a file's size and checksum, or its kind for anything else.
inline std::string DirectoryListing(const QString& Directory)
{
    QString listing;
    const QFileInfoList entries = QDir(Directory).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        listing += entry.fileName() + QStringLiteral(": ");
        if (entry.isSymLink()) {
            listing += QStringLiteral("link to ") + entry.symLinkTarget();
        } else if (entry.isDir()) {
            listing += QStringLiteral("directory");
        } else if (entry.isFile()) {
            const QByteArray contents = ReadFile(entry.filePath());
            listing += QStringLiteral("%1 bytes, MD5 %2").arg(contents.size()).arg(QString::fromLatin1(
                QCryptographicHash::hash(contents, QCryptographicHash::Md5).toHex()));
        } else {
            listing += QStringLiteral("special file");
        }
        listing += QLatin1Char('\n');
    }
    return listing.toStdString();
}

// The numbered PNG frames the program wrote for the output name Directory/Stem.png.
inline std::vector<QImage> LoadPngFrames(const QString& Directory, const QString& Stem)
{
    std::vector<QImage> frames;
    const QStringList names = QDir(Directory).entryList({Stem + QStringLiteral("-*.png")}, QDir::Files, QDir::Name);
    for (const QString& name : names)
        frames.push_back(QImage(Directory + QLatin1Char('/') + name).convertToFormat(QImage::Format_RGB32));
    return frames;
}
