#!/usr/bin/env python3
"""Makes an HE-AAC (v1) or HE-AAC v2 ADTS file of a sine tone for the stream tests.

No free HE-AAC encoder is at hand, so the file is built in two steps:
1. ffmpeg's own AAC encoder makes AAC-LC ADTS at half the output rate (22050 Hz),
   stereo for v1, mono for v2.
2. Each ADTS frame gets, before its END element, a fill element with an SBR payload for
   the preceding channel element: an SBR header (every frame, so a listener may join
   anywhere) and SBR data that keeps the high band near silent. For v2 the SBR data
   carries a parametric-stereo extension (no stereo parameters: both outputs are the
   mono core). The ADTS header keeps 22050 Hz: the SBR is signalled implicitly, and a
   decoder outputs 44100 Hz.

SBR header: amp_res 0, start_freq 5, stop_freq 14 (k2 = 2 k0), xover_band 0,
freq_scale 0, alter_scale 0, noise_bands 1. At 44100 Hz that gives k0 = 14, k2 = 28:
14 master bands, 7 low-resolution bands, one noise band.

Usage: heaac.py {v1|v2} FREQUENCY SECONDS OUT.aac
"""

import os
import subprocess
import sys
import tempfile

ID_END = 7
ID_FIL = 6
EXT_SBR_DATA = 13
EXTENSION_ID_PS = 2
LOW_BANDS = 7  # n[0] of the band tables above


class BitWriter:
    def __init__(self):
        self.bits = []

    def put(self, value, count):
        for i in range(count - 1, -1, -1):
            self.bits.append((value >> i) & 1)

    def extend(self, bits):
        self.bits.extend(bits)

    def pad_to_byte(self):
        while len(self.bits) % 8:
            self.bits.append(0)

    def to_bytes(self):
        assert len(self.bits) % 8 == 0
        out = bytearray()
        for i in range(0, len(self.bits), 8):
            byte = 0
            for b in self.bits[i:i + 8]:
                byte = (byte << 1) | b
            out.append(byte)
        return bytes(out)


def bits_of(data):
    return [(byte >> (7 - i)) & 1 for byte in data for i in range(8)]


def sbr_header(w):
    w.put(1, 1)   # bs_header_flag
    w.put(0, 1)   # bs_amp_res
    w.put(5, 4)   # bs_start_freq
    w.put(14, 4)  # bs_stop_freq
    w.put(0, 3)   # bs_xover_band
    w.put(0, 2)   # bs_reserved
    w.put(1, 1)   # bs_header_extra_1
    w.put(0, 1)   # bs_header_extra_2
    w.put(0, 2)   # bs_freq_scale
    w.put(0, 1)   # bs_alter_scale
    w.put(1, 2)   # bs_noise_bands


def grid(w):
    w.put(0, 2)  # bs_frame_class FIXFIX
    w.put(0, 2)  # one envelope
    w.put(0, 1)  # bs_freq_res: low resolution


def dtdf(w):
    w.put(0, 1)  # envelope coded in frequency
    w.put(0, 1)  # noise floor coded in frequency


def invf(w):
    w.put(0, 2)  # one noise band: inverse filtering off


def envelope(w):
    # 1.5 dB steps (one FIXFIX envelope forces them): the lowest start value, then a
    # delta of 0 for each further band (code '00' of the frequency-delta table).
    w.put(0, 7)
    for _ in range(LOW_BANDS - 1):
        w.put(0, 2)


def noise(w):
    w.put(30, 5)  # a noise floor far below the (already tiny) envelope


def ps_extension(w):
    # bs_extended_data with one parametric-stereo frame: header present, no IID, ICC or
    # extension, frame class 0, no envelopes (both channels carry the core).
    ext = BitWriter()
    ext.put(EXTENSION_ID_PS, 2)
    ext.put(1, 1)  # enable_ps_header
    ext.put(0, 1)  # enable_iid
    ext.put(0, 1)  # enable_icc
    ext.put(0, 1)  # enable_ext
    ext.put(0, 1)  # frame_class
    ext.put(0, 2)  # num_env_idx
    ext.pad_to_byte()
    size = len(ext.bits) // 8
    w.put(1, 1)     # bs_extended_data
    w.put(size, 4)  # bs_extension_size (bytes)
    w.extend(ext.bits)


def sbr_payload(stereo, ps):
    w = BitWriter()
    w.put(EXT_SBR_DATA, 4)
    sbr_header(w)
    if stereo:
        w.put(0, 1)  # bs_data_extra
        w.put(0, 1)  # bs_coupling: both channels coded on their own
        grid(w); grid(w)
        dtdf(w); dtdf(w)
        invf(w); invf(w)
        envelope(w); envelope(w)
        noise(w); noise(w)
        w.put(0, 1); w.put(0, 1)  # bs_add_harmonic_flag
    else:
        w.put(0, 1)  # bs_data_extra
        grid(w)
        dtdf(w)
        invf(w)
        envelope(w)
        noise(w)
        w.put(0, 1)  # bs_add_harmonic_flag
    if ps:
        ps_extension(w)
    else:
        w.put(0, 1)  # bs_extended_data
    w.pad_to_byte()
    return w.bits


def fill_element(payload_bits):
    count = len(payload_bits) // 8
    w = BitWriter()
    w.put(ID_FIL, 3)
    if count < 15:
        w.put(count, 4)
    else:
        assert count - 14 < 256
        w.put(15, 4)
        w.put(count - 14, 8)  # count = 15 + esc - 1
    w.extend(payload_bits)
    return w.bits


def rewrite(data, stereo, ps):
    fil = fill_element(sbr_payload(stereo, ps))
    out = bytearray()
    pos = 0
    frames = 0
    while pos + 7 <= len(data):
        h = data[pos:pos + 7]
        if h[0] != 0xFF or (h[1] & 0xF0) != 0xF0:
            raise SystemExit("no ADTS sync at %d" % pos)
        if not h[1] & 1:
            raise SystemExit("ADTS frame with CRC at %d" % pos)
        if h[6] & 3:
            raise SystemExit("ADTS frame with several raw blocks at %d" % pos)
        length = ((h[3] & 3) << 11) | (h[4] << 3) | (h[5] >> 5)
        if length < 8 or pos + length > len(data):
            raise SystemExit("bad ADTS frame length at %d" % pos)
        raw = bits_of(data[pos + 7:pos + length])
        # The END element is the last three bits up to the last 1-bit; zeros pad after.
        last = len(raw) - 1
        while last >= 0 and raw[last] == 0:
            last -= 1
        if last < 2 or raw[last - 2:last + 1] != [1, 1, 1]:
            raise SystemExit("no END element in the frame at %d" % pos)
        w = BitWriter()
        w.extend(raw[:last - 2])
        w.extend(fil)
        w.put(ID_END, 3)
        w.pad_to_byte()
        body = w.to_bytes()
        new_length = 7 + len(body)
        if new_length >= 1 << 13:
            raise SystemExit("frame too long")
        header = bytearray(h)
        header[3] = (header[3] & 0xFC) | (new_length >> 11)
        header[4] = (new_length >> 3) & 0xFF
        # Buffer fullness 0x7FF (variable rate): its top five bits share byte 5 with the
        # length's last three, its last six fill byte 6 above the block count.
        header[5] = ((new_length & 7) << 5) | 0x1F
        header[6] = 0xFC | (header[6] & 3)
        out += header + body
        pos += length
        frames += 1
    if pos != len(data) or frames == 0:
        raise SystemExit("trailing bytes or no frame")
    return bytes(out)


def main(argv):
    if len(argv) != 5 or argv[1] not in ("v1", "v2"):
        raise SystemExit(__doc__)
    version, frequency, seconds, target = argv[1], int(argv[2]), float(argv[3]), argv[4]
    stereo = version == "v1"
    with tempfile.TemporaryDirectory() as folder:
        lc = os.path.join(folder, "lc.aac")
        subprocess.run(
            ["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi",
             "-i", "sine=frequency=%d:sample_rate=22050:duration=%g" % (frequency, seconds),
             "-ac", "2" if stereo else "1", "-c:a", "aac", "-b:a", "48k" if stereo else "32k",
             "-f", "adts", lc], check=True)
        with open(lc, "rb") as f:
            data = f.read()
    result = rewrite(data, stereo, ps=not stereo)
    with open(target + ".part", "wb") as f:
        f.write(result)
    os.replace(target + ".part", target)


if __name__ == "__main__":
    main(sys.argv)
