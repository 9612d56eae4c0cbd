// A second reader and writer of the bag's save file, built on the classic .NET
// binary serializer, for tests/shell/nrbf_peer.sh to check our files against.
//
//   mono save-peer.exe read SAVE.dat           the items on stdout, one a line
//   mono save-peer.exe write ITEMS.txt OUT.dat a save file holding the items
//
// An item line is "ID COUNT NAME": NAME is the UTF-8 bytes of the name in hex,
// prefixed by "=" (so an empty name is "="), or "-" for a null name. The test
// turns these lines into JSON; the peer itself needs nothing beyond mscorlib.
// Exit 0 on success, 1 when the file is refused (the reason on stderr), 2 on
// wrong arguments.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

// Resolves the types named in a save file to ours, whichever library name the
// file gives them, and refuses every other type: a damaged or hostile file must
// not make the serializer build objects of its choosing.
sealed class SaveTypesOnly : SerializationBinder
{
    const string ListOf = "System.Collections.Generic.List`1[[";

    // "ItemInfoSaved, GameScripts, Version=..." -> "ItemInfoSaved"
    static string TypePart(string qualified)
    {
        int comma = qualified.IndexOf(',');
        return (comma < 0 ? qualified : qualified.Substring(0, comma)).Trim();
    }

    public override Type BindToType(string assemblyName, string typeName)
    {
        string name = typeName.Trim();
        if (name == "InventorySaveData") return typeof(InventorySaveData);
        if (name == "ItemInfoSaved") return typeof(ItemInfoSaved);
        if (name == "ItemInfoSaved[]") return typeof(ItemInfoSaved[]);
        if (name.StartsWith(ListOf, StringComparison.Ordinal) && name.EndsWith("]]", StringComparison.Ordinal))
        {
            string argument = name.Substring(ListOf.Length, name.Length - ListOf.Length - 2);
            if (TypePart(argument) == "ItemInfoSaved") return typeof(List<ItemInfoSaved>);
        }
        throw new SerializationException("not a type of the save file: " + typeName + " in [" + assemblyName + "]");
    }
}

static class SavePeer
{
    static readonly UTF8Encoding StrictUtf8 = new UTF8Encoding(false, true);

    static int Main(string[] args)
    {
        try
        {
            if (args.Length == 2 && args[0] == "read")
            {
                var stdout = new StreamWriter(Console.OpenStandardOutput(), new UTF8Encoding(false));
                foreach (ItemInfoSaved item in Read(args[1])) stdout.Write(Line(item) + "\n");
                stdout.Flush();
                return 0;
            }
            if (args.Length == 3 && args[0] == "write")
            {
                Write(ParseLines(File.ReadAllLines(args[1], StrictUtf8)), args[2]);
                return 0;
            }
            Console.Error.WriteLine("usage: save-peer.exe read SAVE.dat | save-peer.exe write ITEMS.txt OUT.dat");
            return 2;
        }
        catch (Exception e)
        {
            Console.Error.WriteLine("save-peer: " + e.GetType().Name + ": " + e.Message);
            return 1;
        }
    }

    static List<ItemInfoSaved> Read(string path)
    {
        using (var stream = File.OpenRead(path))
        {
            var formatter = new BinaryFormatter { Binder = new SaveTypesOnly() };
            object root = formatter.Deserialize(stream);
            var data = root as InventorySaveData;
            if (data == null)
                throw new SerializationException("the root object is " + (root == null ? "null" : root.GetType().Name) +
                                                 ", not InventorySaveData");
            if (data.savedItems == null) throw new SerializationException("savedItems is null");
            // The serializer restores the list's count and array as stored and checks
            // neither against the other; a count outside the array is a broken file.
            int count = data.savedItems.Count, capacity = data.savedItems.Capacity;
            if (count < 0 || count > capacity)
                throw new SerializationException("the list holds " + count + " items in an array of " + capacity);
            if (stream.Position != stream.Length)
                Console.Error.WriteLine("save-peer: " + (stream.Length - stream.Position) + " byte(s) after the end of the stream");
            foreach (ItemInfoSaved item in data.savedItems)
                if (item == null) throw new SerializationException("a null entry in the list");
            return data.savedItems;
        }
    }

    static void Write(List<ItemInfoSaved> items, string path)
    {
        var buffer = new MemoryStream();
        new BinaryFormatter().Serialize(buffer, new InventorySaveData(items));
        File.WriteAllBytes(path, buffer.ToArray());
    }

    static string Line(ItemInfoSaved item)
    {
        string name = "-";
        if (item.name != null)
        {
            var hex = new StringBuilder("=");
            foreach (byte b in StrictUtf8.GetBytes(item.name)) hex.Append(b.ToString("x2"));
            name = hex.ToString();
        }
        return item.id.ToString(CultureInfo.InvariantCulture) + " " + item.count.ToString(CultureInfo.InvariantCulture) +
               " " + name;
    }

    static List<ItemInfoSaved> ParseLines(string[] lines)
    {
        var items = new List<ItemInfoSaved>();
        foreach (string line in lines)
        {
            if (line.Length == 0) continue;
            string[] parts = line.Split(' ');
            if (parts.Length != 3) throw new FormatException("not an item line: " + line);
            var item = new ItemInfoSaved
            {
                id = int.Parse(parts[0], NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture),
                count = int.Parse(parts[1], NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture),
            };
            if (parts[2] != "-")
            {
                if (!parts[2].StartsWith("=") || parts[2].Length % 2 != 1) throw new FormatException("bad name: " + line);
                var bytes = new byte[(parts[2].Length - 1) / 2];
                for (int i = 0; i < bytes.Length; ++i)
                    bytes[i] = byte.Parse(parts[2].Substring(1 + 2 * i, 2), NumberStyles.HexNumber, CultureInfo.InvariantCulture);
                item.name = StrictUtf8.GetString(bytes);
            }
            items.Add(item);
        }
        return items;
    }
}
