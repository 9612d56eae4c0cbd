// The three records of the bag's save file, declared as the game declares them:
// no namespace, public fields in this order, every one serializable. Compiled on
// its own into GameScripts.dll, so the classic serializer names that library in
// the files it writes, as the game's writer does.
using System;
using System.Collections.Generic;

[Serializable]
public class ItemInfoSaved
{
    public int id;
    public string name;
    public int count;
}

[Serializable]
public class InventorySaveData
{
    public List<ItemInfoSaved> savedItems;

    // The game saves a copy of its list, so the copy's capacity is its size.
    public InventorySaveData(List<ItemInfoSaved> items)
    {
        savedItems = new List<ItemInfoSaved>(items);
    }
}
