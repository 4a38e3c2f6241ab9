// The game's save snapshot types as the .NET side declares them, shared by ZooSaveCheck.cs and
// MakeOddSaves.cs. Built with -define:LATER they are those of a later version with a few more members.
using System;
using System.Collections.Generic;

[Serializable]
public enum AnimalKind { Zebra, Elephant, Goat, Hippo, Alpaca, Bear, Flamingo, Giraffe, Kangaroo, Lion, Monkey, Rhino, Turtle, Tiger }

[Serializable]
public struct sEnclosureData {
    public int animalIndex;
    public AnimalKind animalKind;
    public HashSet<int> enclosedAnimals;
    public int maxNumAnimals;
#if LATER
    public float happiness;
#endif
    public DateTime[] animalLifeExpiration;
    public bool[] deadAnimalTrackSent;
}

[Serializable]
public class sGameData {
    public bool waitingReward;
    public DateTime rewardOnTime;
    public DateTime fillUpTime;
    public int remainingBoxes;
#if LATER
    public int gems;
#endif
    public int currentIslandId;
    public Dictionary<AnimalKind, sEnclosureData> enclosures;
    public int tutorialStep;
    public int foodCount;
#if LATER
    public string playerName;
#endif
}
