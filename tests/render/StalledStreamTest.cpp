#include "RenderTestSupport.h"

#include <QElapsedTimer>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The renderer streaming to a pipe that nobody reads.
class StalledStream
{
public:
    StalledStream()
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return;
        FReadEnd = ends[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const QByteArray program = RENDER_PROGRAM;
        char* arguments[] = {const_cast<char*>(program.constData()), const_cast<char*>("--line"),
                             const_cast<char*>("電光掲示板"), const_cast<char*>("--loops"), const_cast<char*>("1000"),
                             const_cast<char*>("-o"), const_cast<char*>("-"), nullptr};
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (posix_spawn(&FProcess, program.constData(), &actions, nullptr, arguments, environ) != 0)
            FProcess = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
    }
    ~StalledStream()
    {
        if (FProcess > 0 && waitpid(FProcess, nullptr, WNOHANG) == 0) {
            kill(FProcess, SIGKILL);
            waitpid(FProcess, nullptr, 0);
        }
        close(FReadEnd);
    }

    pid_t Process() const { return FProcess; }

    // Waits up to Milliseconds for the pipe to stop filling, at least half
    // full: the renderer can put no more into it.
    bool WaitUntilStalled(int Milliseconds) const
    {
        const int capacity = fcntl(FReadEnd, F_GETPIPE_SZ);
        QElapsedTimer waited;
        waited.start();
        int before = -1;
        while (waited.elapsed() < Milliseconds) {
            int held = 0;
            if (ioctl(FReadEnd, FIONREAD, &held) == 0 && held >= capacity / 2 && held == before)
                return true;
            before = held;
            usleep(100'000);  // polling the pipe's level, not waiting for a result
        }
        return false;
    }

    // Waits up to Milliseconds for the renderer to end; its status, or -1.
    int WaitForExit(int Milliseconds) const
    {
        QElapsedTimer waited;
        waited.start();
        int status = 0;
        while (waited.elapsed() < Milliseconds) {
            if (waitpid(FProcess, &status, WNOHANG) == FProcess)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            usleep(10'000);
        }
        return -1;
    }

private:
    int FReadEnd = -1;
    pid_t FProcess = -1;
};

} // namespace

// A stream to standard output that its reader has stopped taking blocks the
// renderer in a write; a stop signal still ends it at once, with the status
// of the signal.
TEST(StalledStream, AStopSignalEndsARenderBlockedOnItsOutput)
{
    StalledStream stream;
    ASSERT_GT(stream.Process(), 0);
    ASSERT_TRUE(stream.WaitUntilStalled(20'000)) << "the pipe never stopped filling";
    ASSERT_EQ(kill(stream.Process(), SIGTERM), 0);
    EXPECT_EQ(stream.WaitForExit(5'000), 128 + SIGTERM);
}
