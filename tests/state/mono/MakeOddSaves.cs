// Writes the saves of tests/fixtures/saves with the .NET BinaryFormatter (Mono): games that the
// formatter reads without complaint but that hold what a careful reader might refuse. Build twice,
// each time as ZooSave.exe so the snapshot types carry the game's library name:
//   mcs -out:ZooSave.exe SaveTypes.cs MakeOddSaves.cs                 the game's own snapshot types
//   mcs -define:LATER -out:ZooSave.exe SaveTypes.cs MakeOddSaves.cs   a later version with more members
// and run each with the folder to write to. ZooSaveCheck.exe then gives each file's .json.
using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters;
using System.Runtime.Serialization.Formatters.Binary;

static class MakeOddSaves {
    // The moment the session scripts start at: the animals' clocks are set from it.
    static readonly DateTime Start = new DateTime(2026, 12, 20, 10, 0, 0, DateTimeKind.Utc);

    static readonly AnimalKind[] Layout = {
        AnimalKind.Zebra, AnimalKind.Tiger, AnimalKind.Hippo, AnimalKind.Elephant, AnimalKind.Alpaca,
        AnimalKind.Bear, AnimalKind.Flamingo, AnimalKind.Giraffe, AnimalKind.Kangaroo, AnimalKind.Lion,
        AnimalKind.Monkey, AnimalKind.Rhino, AnimalKind.Turtle
    };

    static DateTime[] Times(int count, DateTime t) {
        var times = new DateTime[count];
        for (int i = 0; i < count; ++i) times[i] = t;
        return times;
    }

    static sEnclosureData Empty(AnimalKind kind) {
        var e = new sEnclosureData();
        e.animalIndex = (int)kind;
        e.animalKind = kind;
        e.enclosedAnimals = new HashSet<int>();
        e.maxNumAnimals = 3;
        e.animalLifeExpiration = Times(3, Start.AddHours(24));
        e.deadAnimalTrackSent = new bool[3];
        return e;
    }

    // The feeding lesson over, two zebras fed at the start, one tiger dead (its death already reported),
    // 20 boxes, 2 cans of food, the refill due in 8 hours.
    static sGameData Played() {
        var d = new sGameData();
        d.rewardOnTime = Start.AddHours(-30);
        d.fillUpTime = Start.AddHours(8);
        d.remainingBoxes = 20;
        d.currentIslandId = 0;
        d.tutorialStep = 8;
        d.foodCount = 2;
        d.enclosures = new Dictionary<AnimalKind, sEnclosureData>();
        foreach (AnimalKind kind in Layout) d.enclosures.Add(kind, Empty(kind));
        var zebra = d.enclosures[AnimalKind.Zebra];
        zebra.enclosedAnimals.Add(0);
        zebra.enclosedAnimals.Add(1);
        var tiger = d.enclosures[AnimalKind.Tiger];
        tiger.enclosedAnimals.Add(0);
        tiger.animalLifeExpiration[0] = Start.AddHours(-2);
        tiger.deadAnimalTrackSent[0] = true;
        return d;
    }

    // A date-time with the kind bits 3: local time in the repeated hour of a change from summer
    // time. DateTime has no public way to make one, so its one field is set as stored.
    static DateTime LocalAmbiguous(DateTime t) {
        object boxed = t;
        foreach (FieldInfo f in typeof(DateTime).GetFields(BindingFlags.Instance | BindingFlags.NonPublic)) {
            if (f.FieldType == typeof(ulong)) {
                f.SetValue(boxed, (ulong)t.Ticks | (3UL << 62));
                return (DateTime)boxed;
            }
        }
        throw new InvalidOperationException("DateTime has no UInt64 field");
    }

    static void Write(string folder, string name, sGameData d, FormatterTypeStyle style = FormatterTypeStyle.TypesAlways) {
        var formatter = new BinaryFormatter();
        formatter.TypeFormat = style;
        using (var output = File.Create(Path.Combine(folder, name + ".bin"))) {
            formatter.Serialize(output, d);
        }
    }

    static int Main(string[] args) {
        string folder = args[0];
#if LATER
        sGameData later = Played();
        later.gems = 120;
        later.playerName = "Robin";
        foreach (AnimalKind kind in Layout) {
            var e = later.enclosures[kind];
            e.happiness = 0.75f;
            later.enclosures[kind] = e;
        }
        Write(folder, "later-version", later);
#else
        sGameData d = Played();
        d.tutorialStep = 9;
        Write(folder, "step-nine", d);

        d = Played();
        d.currentIslandId = 3;
        Write(folder, "island-three", d);

        d = Played();
        d.remainingBoxes = 60;
        Write(folder, "boxes-sixty", d);

        d = Played();
        d.remainingBoxes = -3;
        Write(folder, "boxes-below-zero", d);

        d = Played();
        d.foodCount = -1;
        Write(folder, "food-below-zero", d);

        d = Played();
        var zebra = d.enclosures[AnimalKind.Zebra];
        zebra.animalLifeExpiration = Times(5, Start.AddHours(24));
        d.enclosures[AnimalKind.Zebra] = zebra;
        Write(folder, "long-expirations", d);

        d = Played();
        d.rewardOnTime = LocalAmbiguous(new DateTime(2026, 10, 25, 2, 30, 0));
        var hippo = d.enclosures[AnimalKind.Hippo];
        hippo.animalLifeExpiration[1] = LocalAmbiguous(Start.AddHours(24));
        Write(folder, "local-dst-dates", d);

        d = Played();
        var elephant = d.enclosures[AnimalKind.Elephant];
        elephant.enclosedAnimals = null;
        d.enclosures[AnimalKind.Elephant] = elephant;
        Write(folder, "null-set", d);

        Write(folder, "types-when-needed", Played(), FormatterTypeStyle.TypesWhenNeeded);
#endif
        return 0;
    }
}
