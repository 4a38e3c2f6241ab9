// The reference for the codec rows of scripts/bench-compare: Mono's BinaryFormatter on the same
// save streams as zoo-bench-codec. For each FILE it prints the file's name, the median microseconds
// of one Deserialize and of one Serialize of what it read. Build with SaveTypes.cs as ZooSave.exe,
// so that the snapshot types carry the library name the streams record.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;

static class FormatterBench {
    const int Batches = 15;
    const double BatchSeconds = 0.02;

    // Microseconds per call: batches sized to last about 20 ms each, after a warm-up for the JIT.
    static double Median(Action call) {
        int perBatch = 1;
        for (var watch = Stopwatch.StartNew(); watch.Elapsed.TotalSeconds < BatchSeconds; perBatch *= 2) {
            for (int i = 0; i < perBatch; i++) call();
        }
        var times = new List<double>();
        for (int batch = 0; batch < Batches; batch++) {
            var watch = Stopwatch.StartNew();
            for (int i = 0; i < perBatch; i++) call();
            times.Add(watch.Elapsed.TotalMilliseconds * 1000.0 / perBatch);
        }
        times.Sort();
        return times[Batches / 2];
    }

    static void Main(string[] files) {
        var formatter = new BinaryFormatter();
        foreach (string file in files) {
            byte[] bytes = File.ReadAllBytes(file);
            object snapshot = formatter.Deserialize(new MemoryStream(bytes));
            double decode = Median(() => formatter.Deserialize(new MemoryStream(bytes)));
            double encode = Median(() => formatter.Serialize(new MemoryStream(bytes.Length), snapshot));
            Console.WriteLine(string.Format(CultureInfo.InvariantCulture, "{0} {1:F2} {2:F2}",
                                            Path.GetFileNameWithoutExtension(file), decode, encode));
        }
    }
}
