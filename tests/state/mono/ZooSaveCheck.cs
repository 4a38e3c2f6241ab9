// Reads save files with the .NET BinaryFormatter (Mono), for MonoFormatterTest.
// For each FILE given: FILE.json gets the snapshot in the dump form of `zoo-save dump`, and
// FILE.net the same object graph serialized again by the formatter.
// Build with SaveTypes.cs as ZooSave.exe so that the assembly carries the snapshot types' library
// name; the binder accepts any library name all the same.
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;
using System.Text.RegularExpressions;

sealed class AnyLibraryBinder : SerializationBinder {
    static readonly string Own = typeof(sGameData).Assembly.FullName;

    public override Type BindToType(string assemblyName, string typeName) {
        string name = Regex.Replace(typeName, @"ZooSave, Version=[^,\]]*, Culture=[^,\]]*, PublicKeyToken=[^,\]]*", Own);
        string library = assemblyName.StartsWith("ZooSave") ? Own : assemblyName;
        return Type.GetType(name + ", " + library, true);
    }
}

static class ZooSaveCheck {
    static readonly string[] KindNames = { "Unspecified", "Utc", "Local", "LocalAmbiguousDst" };

    // The kind by the stored bits: Kind says Local for bits 3 as well, which the formatter keeps.
    static string Date(DateTime t) {
        ulong raw = 0;
        foreach (FieldInfo f in typeof(DateTime).GetFields(BindingFlags.Instance | BindingFlags.NonPublic)) {
            if (f.FieldType == typeof(ulong)) raw = (ulong)f.GetValue(t);
        }
        return "{\"ticks\": " + t.Ticks + ", \"kind\": \"" + KindNames[raw >> 62] + "\"}";
    }

    static string List<T>(IEnumerable<T> items, Func<T, string> show) {
        return items == null ? "null" : "[" + string.Join(", ", items.Select(show)) + "]";
    }

    static string Bool(bool b) {
        return b ? "true" : "false";
    }

    static string Enclosure(sEnclosureData e) {
        return "{\"animalIndex\": " + e.animalIndex + ", \"animalKind\": \"" + e.animalKind + "\", \"enclosedAnimals\": " +
               List(e.enclosedAnimals == null ? null : e.enclosedAnimals.OrderBy(x => x), x => x.ToString()) +
               ", \"maxNumAnimals\": " + e.maxNumAnimals + ", \"animalLifeExpiration\": " +
               List(e.animalLifeExpiration, Date) + ", \"deadAnimalTrackSent\": " + List(e.deadAnimalTrackSent, Bool) + "}";
    }

    static string Dump(sGameData d) {
        return "{\"waitingReward\": " + Bool(d.waitingReward) + ", \"rewardOnTime\": " + Date(d.rewardOnTime) +
               ", \"fillUpTime\": " + Date(d.fillUpTime) + ", \"remainingBoxes\": " + d.remainingBoxes +
               ", \"currentIslandId\": " + d.currentIslandId + ", \"enclosures\": " +
               List(d.enclosures, p => "{\"key\": \"" + p.Key + "\", \"value\": " + Enclosure(p.Value) + "}") +
               ", \"tutorialStep\": " + d.tutorialStep + ", \"foodCount\": " + d.foodCount + "}";
    }

    static int Main(string[] files) {
        var formatter = new BinaryFormatter();
        formatter.Binder = new AnyLibraryBinder();
        foreach (string file in files) {
            sGameData data;
            using (var input = File.OpenRead(file)) {
                data = (sGameData)formatter.Deserialize(input);
            }
            File.WriteAllText(file + ".json", Dump(data) + "\n", new UTF8Encoding(false));
            using (var output = File.Create(file + ".net")) {
                new BinaryFormatter().Serialize(output, data);
            }
        }
        return 0;
    }
}
