// Takes the packing lock named on the command line and ends without letting it go, as a program
// killed while it packs: exit status 0 when the lock was taken.
#include <QLockFile>
#include <QString>

#include <unistd.h>

int main(int argc, char* argv[]) {
    if (argc != 2) return 2;
    QLockFile trava(QString::fromLocal8Bit(argv[1]));
    _exit(trava.tryLock(0) ? 0 : 1);
}
