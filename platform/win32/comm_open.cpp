// CreateFileA for COM ports: find the device, take it for ourselves and make the line raw before
// any byte can cross it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/win32/comm_driver.h"
#include "platform/win32/comm_errors.h"
#include "platform/win32/comm_lockfile.h"
#include "platform/win32/comm_names.h"
#include "platform/win32/comm_port.h"
#include "platform/win32/api/commapi.h"

namespace win32 {
namespace {

int OpenModeFor(DWORD access) {
    const bool reads = (access & GENERIC_READ) != 0;
    const bool writes = (access & GENERIC_WRITE) != 0;
    if (reads && writes)
        return O_RDWR;
    return writes ? O_WRONLY : O_RDONLY;
}

// Raw binary: no echo, no line editing, no CR/LF translation, no signals, no flow control of
// either kind, and reads that never wait. cfmakeraw leaves IXOFF, IXANY, CSTOPB and CRTSCTS as
// they were, so those are cleared by hand.
bool MakeRaw(int fd) {
    termios line{};
    if (tcgetattr(fd, &line) != 0)
        return false;
    cfmakeraw(&line);
    line.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    line.c_cflag &= ~(CSTOPB | CRTSCTS);
    line.c_cflag |= CLOCAL | CREAD;
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &line) == 0;
}

// Another opener's exclusive flag; TIOCGEXCL is missing on old kernels, which reads as clear.
bool HeldExclusivelyElsewhere(int fd) {
    int exclusive = 0;
    return ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

// Share mode 0, as the program asks for, is the only mode here. The flock stops every opener
// that also locks (a second handle of ours included), even one running as root; TIOCEXCL stops
// every other opener that is not root, and root is turned away here when the flag is already
// up; the lock file tells minicom and friends.
DWORD TakeTerminal(const std::string& path, OpenedDevice* device) {
    if (HeldExclusivelyElsewhere(device->fd))
        return ERROR_ACCESS_DENIED;
    const std::string lockName = LockNameForDevice(path);
    if (!lockName.empty() && !device->lockFile.Acquire(kLockDirectory, lockName)) {
        return ERROR_ACCESS_DENIED;
    }
    if (ioctl(device->fd, TIOCEXCL) != 0)
        return ErrorFromErrno(errno);
    device->exclusiveSet = true;
    if (!MakeRaw(device->fd))
        return ErrorFromErrno(errno);
    device->lowLatencySet = EnableLowLatency(device->fd);
    // A port opens with empty queues: nothing that arrived before belongs to this session.
    tcflush(device->fd, TCIFLUSH);
    return ERROR_SUCCESS;
}

DWORD OpenDevice(const std::string& path, DWORD access, OpenedDevice* device) {
    // O_NONBLOCK: a modem line without carrier must not hang the open.
    const int flags = OpenModeFor(access) | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    do {
        device->fd = open(path.c_str(), flags);
    } while (device->fd < 0 && errno == EINTR);
    if (device->fd < 0)
        return ErrorFromErrno(errno);
    if (flock(device->fd, LOCK_EX | LOCK_NB) != 0)
        return ErrorFromErrno(errno);
    device->isTerminal = isatty(device->fd) != 0;
    return device->isTerminal ? TakeTerminal(path, device) : ERROR_SUCCESS;
}

void AbandonDevice(OpenedDevice* device) {
    if (device->fd < 0)
        return;
    // Only our own flag comes down: a port refused as busy keeps its holder's.
    if (device->exclusiveSet)
        ioctl(device->fd, TIOCNXCL);
    close(device->fd);
    device->fd = -1;
}

bool ValidOpenRequest(DWORD access, DWORD creation, HANDLE templateFile) {
    return (access & (GENERIC_READ | GENERIC_WRITE)) != 0 && creation == OPEN_EXISTING &&
           templateFile == nullptr;
}

}  // namespace
}  // namespace win32

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD creation, DWORD,
                   HANDLE templateFile) {
    const int portNumber = win32::ParseComPortName(name);
    if (portNumber == 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (!win32::ValidOpenRequest(access, creation, templateFile)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    win32::OpenedDevice device;
    const DWORD error = win32::OpenDevice(win32::ComPortDevicePath(portNumber), access, &device);
    if (error != ERROR_SUCCESS) {
        win32::AbandonDevice(&device);  // the lock file goes with the record
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    return win32::RegisterKernelObject(std::make_shared<win32::ComPort>(std::move(device)));
}
