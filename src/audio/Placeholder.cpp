// (replaced by the audio engine)
