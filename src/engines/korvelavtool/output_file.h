// The output of a conversion: written under a fresh temporary name in the destination's folder and
// renamed to the destination only when complete, so a failed conversion leaves nothing behind.
#pragma once

#include <string>

namespace korvel {

class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Creates the temporary file (exclusively, so nothing that is already there is written through).
    // Returns 0 or a KORVEL_ERROR_ code.
    int create(const std::string &finalPath);

    [[nodiscard]] int fd() const { return m_fd; }
    [[nodiscard]] const std::string &tempPath() const { return m_tempPath; }
    // Closes the descriptor, for writers that open the temporary file by its name.
    void closeFd();

    // Closes the file and gives it its final name. Returns 0 or KORVEL_ERROR_WRITE.
    int commit();
    // Closes and removes the temporary file.
    void discard();

  private:
    std::string m_finalPath;
    std::string m_tempPath;
    int m_fd = -1;
    bool m_exists = false;
};

// True when both paths name the same existing file.
bool sameFile(const std::string &a, const std::string &b);

} // namespace korvel
