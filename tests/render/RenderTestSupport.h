#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

// What one run of the renderer program left.
struct TProgramRun
{
    int ExitCode = -1;
    QString Output;
    QString Errors;
};

// Runs dotticker-render with Arguments, without a screen.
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

inline TProgramRun RunRenderProgram(const QStringList& Arguments)
{
    // Qt warns on stderr when the runtime directory is unset; give it one so
    // that stderr holds only what the program says.
    static const QTemporaryDir runtimeDir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(RENDER_PROGRAM), Arguments);
    process.waitForFinished(120000);
    TProgramRun run;
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Output = QString::fromUtf8(process.readAllStandardOutput());
    run.Errors = QString::fromUtf8(process.readAllStandardError());
    return run;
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
