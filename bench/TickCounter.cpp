// Preloaded into the demonstration program, counts the board's presentations
// (one per scroll tick) into a shared file that a script reads beside the
// program's CPU time in /proc. Only the board calls QWidget::repaint(const
// QRect&) from the program itself; Qt's own calls stay inside its library.

#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using Repaint = void (*)(void* widget, const void* rect);

// The count lives in the first 8 bytes of the file named by DOTTICKER_TICK_COUNTER.
volatile std::uint64_t* OpenCounter()
{
    const char* path = std::getenv("DOTTICKER_TICK_COUNTER");
    if (!path)
        return nullptr;
    const int file = open(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (file < 0 || ftruncate(file, sizeof(std::uint64_t)) != 0)
        return nullptr;
    void* memory = mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    close(file);
    return memory == MAP_FAILED ? nullptr : static_cast<volatile std::uint64_t*>(memory);
}

} // namespace

// QWidget::repaint(const QRect&), by its mangled name.
extern "C" void _ZN7QWidget7repaintERK5QRect(void* widget, const void* rect)
{
    static const auto next = reinterpret_cast<Repaint>(dlsym(RTLD_NEXT, "_ZN7QWidget7repaintERK5QRect"));
    static volatile std::uint64_t* const counter = OpenCounter();
    if (counter)
        *counter = *counter + 1;
    next(widget, rect);
}
