#pragma once

#include <QString>

namespace test_support {

// A small memory file system mounted over a folder for the test, taken away after (as root;
// mounted() tells whether it could be).
class SmallDisk {
public:
    explicit SmallDisk(QString at);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return mounted_; }
    // Only while no file of it is open for writing.
    bool readOnly(bool on);
    // Takes every byte left; unfill() gives them back.
    void fill();
    void unfill();

private:
    QString at_;
    bool mounted_ = false;
};

}
