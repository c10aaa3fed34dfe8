// A disk that fills up, without root: a limit on the size of the files a
// process writes (RLIMIT_FSIZE). A write past it fails (EFBIG) as one on a
// full disk fails, the last buffered one too; SIGXFSZ, which would end the
// process, is ignored meanwhile.
#pragma once

#include <QProcess>
#include <csignal>
#include <sys/resource.h>

namespace kvtest {

// The limit on this process while the object lives.
class LimiteArchivos {
public:
    explicit LimiteArchivos(qint64 bytes) {
        getrlimit(RLIMIT_FSIZE, &antes_);
        senal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = antes_;
        r.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~LimiteArchivos() {
        setrlimit(RLIMIT_FSIZE, &antes_);
        std::signal(SIGXFSZ, senal_);
    }
    LimiteArchivos(const LimiteArchivos&) = delete;
    LimiteArchivos& operator=(const LimiteArchivos&) = delete;

private:
    rlimit antes_{};
    void (*senal_)(int) = SIG_DFL;
};

// The limit on the program the process starts (set in the child, before
// the program runs); SIGXFSZ ignored, or left as the system has it (ending
// the process), as a shell's "ulimit -f" leaves it.
enum class SenalDeLimite { Ignorada, PorDefecto };
inline void LimitarArchivos(QProcess& p, qint64 bytes, SenalDeLimite senal = SenalDeLimite::Ignorada) {
    p.setChildProcessModifier([bytes, senal] {
        std::signal(SIGXFSZ, senal == SenalDeLimite::Ignorada ? SIG_IGN : SIG_DFL);
        rlimit r{};
        getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &r);
    });
}

}  // namespace kvtest
