// Memory that runs out, without root: a limit on the memory a process may
// take (RLIMIT_AS). An allocation past it fails as one on a machine without
// free memory does.
#pragma once

#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvtest {

// Whether the limit can work in this build: the address sanitizer reserves
// more memory than any limit a test would set.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kMemoriaLimitable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kMemoriaLimitable = false;
#else
inline constexpr bool kMemoriaLimitable = true;
#endif
#else
inline constexpr bool kMemoriaLimitable = true;
#endif

// The limit on the program the process starts (set in the child, before the
// program runs), in bytes.
inline void LimitarMemoria(QProcess& p, qint64 bytes) {
    p.setChildProcessModifier([bytes] {
        rlimit r{};
        getrlimit(RLIMIT_AS, &r);
        r.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_AS, &r);
    });
}

// Runs the step in a child process whose memory is used up (its limit just
// above what it holds, and every block under the limit taken); the child's
// exit code: 0 when the step returned, 1 when it raised, -1 when the child
// did not end by itself.
inline int EnHijoSinMemoria(const std::function<void()>& paso) {
    std::fflush(nullptr);
    const pid_t hijo = fork();
    if (hijo == 0) {
        long paginas = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &paginas) != 1) paginas = 0;
            std::fclose(f);
        }
        rlimit r{};
        getrlimit(RLIMIT_AS, &r);
        r.rlim_cur = rlim_t(paginas) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 20);
        setrlimit(RLIMIT_AS, &r);
        for (size_t bloque : {size_t(64) << 10, size_t(1) << 10, size_t(32)})
            for (;;) {
                void* volatile tomado = std::malloc(bloque);
                if (!tomado) break;
            }
        int codigo = 0;
        try {
            paso();
        } catch (...) { codigo = 1; }
        std::_Exit(codigo);
    }
    int estado = 0;
    if (hijo < 0 || waitpid(hijo, &estado, 0) != hijo || !WIFEXITED(estado)) return -1;
    return WEXITSTATUS(estado);
}

}  // namespace kvtest
