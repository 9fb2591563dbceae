#pragma once

// The master volume of the default audio output. Every call asks the system
// afresh; a missing output is a failure, not an error.
class MasterVolume
{
public:
    virtual ~MasterVolume() = default;

    // 0 to 100, rounded (full volume reads 100); -1 when there is no output.
    virtual int level() = 0;
    // percent 0 to 100; false when it could not be set.
    virtual bool setLevel(int percent) = 0;
    virtual bool setMuted(bool muted) = 0;

    // The backend the program uses: `pactl` when it is installed, otherwise
    // the null backend. Tests may put their own in place (not owned; nullptr
    // goes back to the default).
    static MasterVolume *system();
    static void setSystem(MasterVolume *volume);
};

// No audio output: every read gives -1 and every change fails.
class NullMasterVolume : public MasterVolume
{
public:
    int level() override { return -1; }
    bool setLevel(int) override { return false; }
    bool setMuted(bool) override { return false; }
};
