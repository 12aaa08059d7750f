// The output of a conversion: written to a part-file in the destination's folder and renamed to the
// destination only when complete, so a failed conversion leaves nothing behind and an existing file is
// replaced only by a whole new one.
#pragma once

#include <string>
#include <sys/types.h>

namespace quavix::korvel {

class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Creates the part-file (exclusively, so nothing that is already there is written through) and
    // locks it. Refuses a destination that is a folder at once. Returns 0 or a KORVEL_ERROR_ code.
    int create(const std::string &finalPath);

    [[nodiscard]] int fd() const { return m_fd; }
    [[nodiscard]] const std::string &tempPath() const { return m_tempPath; }
    // Closes the write descriptor, for writers that open the part-file by its name; the lock stays.
    void closeFd();

    // Gives the part-file its final name, with the permissions of the file it replaces.
    // Returns 0 or KORVEL_ERROR_WRITE.
    int commit();
    // Closes and removes the part-file.
    void discard();

  private:
    std::string m_finalPath;
    std::string m_tempPath;
    int m_fd = -1;     // for writing
    int m_lockFd = -1; // holds the part-file's lock until it is renamed or removed
};

// True when both paths name the same existing file.
bool sameFile(const std::string &a, const std::string &b);

} // namespace quavix::korvel
